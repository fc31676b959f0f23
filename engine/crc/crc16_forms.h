// The forms of the CRC passes: the same sums by different means, one of them portable and the
// others for the instructions of one processor, chosen while the program runs from what the
// processor has. Every form gives what the bit loop gives, and the tests, the fuzzer and the
// self-test hold each to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/crc/x86_processor.h"

namespace quorvex {

// Each pass reads exactly the bytes it covers (the range is tested before it is called).
struct Crc16Form {
    const char* Name;
    // The CRC of the Length bytes at Bytes.
    std::uint16_t (*Region)(const std::uint8_t* Bytes, std::size_t Length);
    // The same with the two bytes of each pair exchanged, as a byte-swapped image holds them.
    // The bytes are read by whole pairs from Bytes on, so Bytes holds Length rounded up to even.
    std::uint16_t (*SwappedRegion)(const std::uint8_t* Bytes, std::size_t Length);
    // Sums[j] := the CRC of lane j of the first LaneCount * Length bytes at Bytes.
    void (*TwoLanes)(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums);
    void (*FourLanes)(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums);
};

// Steps 32 registers side by side in the vectors of the baseline instruction set.
extern const Crc16Form PortableCrc16Form;

// The forms that fold the bytes by carry-less multiplication that a processor of those answers
// runs, the widest last: 128-bit with PCLMULQDQ, 256-bit and 512-bit with VPCLMULQDQ. None on
// any other processor.
std::span<const Crc16Form* const> CarrylessCrc16FormsFor(const X86Answers& Answers);

// The same for this processor, asked once.
std::span<const Crc16Form* const> CarrylessCrc16Forms();

// Every form this processor can run, the portable one first and the fastest last
// (FastestCrc16Form in crc16.h).
std::span<const Crc16Form* const> Crc16FormsOfThisCpu();

// The tests' seam: while one lives, Crc16FormsOfThisCpu gives Forms (the portable one first and
// the fastest last, as it would) instead of the processor's, so that real checks and the
// self-test take those: a planted wrong form, or the forms of a processor with fewer
// instructions than this one. One at a time, set and dropped while no pass runs.
class ScopedCrc16Forms {
  public:
    explicit ScopedCrc16Forms(std::span<const Crc16Form* const> Forms);
    ~ScopedCrc16Forms();
    ScopedCrc16Forms(const ScopedCrc16Forms&) = delete;
    ScopedCrc16Forms& operator=(const ScopedCrc16Forms&) = delete;

  private:
    std::span<const Crc16Form* const> Forms_;
};

}  // namespace quorvex
