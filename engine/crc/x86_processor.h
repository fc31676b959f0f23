// What an x86-64 processor says of its instructions, which the folding forms of the CRCs are
// chosen by.
#pragma once

#include <cstdint>

namespace quorvex {

// CPUID leaf 1's ECX, leaf 7's EBX and ECX, and XCR0, the registers' state that the system
// saves (XGETBV, where OSXSAVE says the system has set it).
struct X86Answers {
    unsigned Leaf1Ecx = 0, Leaf7Ebx = 0, Leaf7Ecx = 0;
    std::uint64_t SavedState = 0;
};

// This processor's answers, asked once; all zero on any other processor.
const X86Answers& ThisProcessor();

// Whether the system saves the upper halves of the YMM registers (XCR0 bit 2) beside the XMM
// ones (bit 1): a processor that has instructions on them runs them only where it does.
bool SavesYmm(const X86Answers& Answers);

// What every fold on 512-bit registers needs: AVX-512 F, BW and VL and VPCLMULQDQ, and a system
// that saves the ZMM registers, the mask registers and the upper halves of the YMM ones (XCR0
// bits 1, 2 and 5 to 7).
bool HasZmmCarryless(const X86Answers& Answers);

}  // namespace quorvex
