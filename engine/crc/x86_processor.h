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

}  // namespace quorvex
