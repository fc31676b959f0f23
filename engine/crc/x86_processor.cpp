// The one module that asks which processor it is. The processor is asked when a form is first
// chosen, not by the compiler's own feature test, which would set up its whole table of
// features in every run at start-up: a virtual machine makes that dear (each question leaves
// the guest), also for a run that checks nothing.
#include "engine/crc/x86_processor.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

namespace quorvex {

namespace {

[[gnu::target("xsave")]] std::uint64_t SavedRegisterState() {
    return static_cast<std::uint64_t>(_xgetbv(0));
}

X86Answers Ask() {
    X86Answers Answers{};
    unsigned Eax = 0, Ebx = 0, Edx = 0;
    if (__get_cpuid(1, &Eax, &Ebx, &Answers.Leaf1Ecx, &Edx) == 0) {
        return {};
    }
    if (__get_cpuid_count(7, 0, &Eax, &Answers.Leaf7Ebx, &Answers.Leaf7Ecx, &Edx) == 0) {
        Answers.Leaf7Ebx = Answers.Leaf7Ecx = 0;
    }
    if ((Answers.Leaf1Ecx & bit_OSXSAVE) != 0) {
        Answers.SavedState = SavedRegisterState();
    }
    return Answers;
}

}  // namespace

const X86Answers& ThisProcessor() {
    static const X86Answers Answers = Ask();
    return Answers;
}

namespace {

bool SavesState(const X86Answers& Answers, std::uint64_t State) {
    return (Answers.Leaf1Ecx & (bit_OSXSAVE | bit_AVX)) == (bit_OSXSAVE | bit_AVX) &&
           (Answers.SavedState & State) == State;
}

}  // namespace

bool SavesYmm(const X86Answers& Answers) {
    return SavesState(Answers, 0x06);
}

bool HasZmmCarryless(const X86Answers& Answers) {
    constexpr unsigned Avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
    return SavesState(Answers, 0xE6) && (Answers.Leaf7Ebx & Avx512) == Avx512 &&
           (Answers.Leaf7Ecx & bit_VPCLMULQDQ) != 0;
}

}  // namespace quorvex

#else

const quorvex::X86Answers& quorvex::ThisProcessor() {
    static const X86Answers None{};
    return None;
}

#endif
