// CRC-32, one of the two hashes by which published images and chips are known (sha1.h has
// the other).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/crc/x86_processor.h"

namespace quorvex {

// How the CRC-32 is taken: eight bytes a step by eight tables, or most of the bytes first folded
// by carry-less multiplication into 16 whose CRC is theirs, the tables taking those and the rest.
struct Crc32Form {
    const char* Name;
    // Folds the Chunks >= 1 chunks of 16 bytes at Bytes, the register Start XORed into their
    // first four, into the 16 bytes at Folded, whose CRC from a zero register is the register
    // after Bytes from Start. None for the tables alone.
    void (*Fold)(const std::uint8_t* Bytes, std::size_t Chunks, std::uint32_t Start,
                 std::uint8_t* Folded);
};

// Every form this processor runs, the tables first and the fastest last.
std::span<const Crc32Form* const> Crc32FormsOfThisCpu();

// The folding forms that a processor of those answers runs, the widest last: 128-bit with
// PCLMULQDQ, 512-bit with AVX-512 and VPCLMULQDQ. None on any other processor.
std::span<const Crc32Form* const> CarrylessCrc32FormsFor(const X86Answers& Answers);

// The CRC-32 (ISO-HDLC, as zip and PNG use it) of Bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> Bytes);
std::uint32_t Crc32(std::span<const std::uint8_t> Bytes, const Crc32Form& Form);

}  // namespace quorvex
