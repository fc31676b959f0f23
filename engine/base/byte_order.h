// The two byte orders a file may hold its words in: the machine's, high byte first, or with
// the bytes of every pair exchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvex {

// "swapped" or "normal", as --info and its JSON tell the byte order.
inline const char* ByteOrderName(bool Swapped) {
    return Swapped ? "swapped" : "normal";
}

// Exchanges the two bytes of every pair; the last byte of an odd length stays where it is.
void SwapBytePairs(std::span<std::uint8_t> Bytes);

}  // namespace quorvex
