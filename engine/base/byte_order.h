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

// Where byte I of one byte order stands in the other: beside it in its pair. The exchange
// undoes itself, so the same place leads from the machine's order to the file's and back.
constexpr std::size_t ExchangedInPair(std::size_t I) {
    return I ^ 1u;
}

// The byte of a file, in the byte order that Swapped says, that holds byte I of the machine's
// order; and the reverse.
constexpr std::size_t InByteOrder(std::size_t I, bool Swapped) {
    return Swapped ? ExchangedInPair(I) : I;
}

// Exchanges the two bytes of every pair; the last byte of an odd length stays where it is.
void SwapBytePairs(std::span<std::uint8_t> Bytes);

}  // namespace quorvex
