// The CRC-32's folding forms, for x86-64 processors: with PCLMULQDQ and SSE4.1 on 128-bit
// registers, and with VPCLMULQDQ on 512-bit ones (AVX-512 F, BW and VL). The CRC is reflected:
// a chunk of 16 bytes loaded as it stands is the polynomial of degree below 128 whose bit k is
// the coefficient of x^(127 - k), the first byte's lowest bit the highest term. A carry-less
// product of two 64-bit words so reflected is their product, reflected over 127 bits, that is
// the product times x reflected over 128: so a fold over a distance of D bits takes the
// multipliers x^(D + 63) mod P for the chunk's high half (its low word) and x^(D - 1) mod P for
// its low half (its high word), each reflected. The folds leave one chunk whose CRC is the
// bytes'; crc32.cpp's tables take it and the last bytes. Every function is built for its form's
// instructions alone, and a form is offered only where the processor says it has them and the
// system saves the registers they use.
#include "engine/crc/crc32.h"

#if defined(__x86_64__)

#include <cpuid.h>  // the bits of the processor's answers
// GCC 12's AVX-512 intrinsics leave their unused lanes undefined by a variable set to itself,
// which its flow analysis takes for a use before it is set (Clang has no such warning).
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include <array>

namespace quorvex {

namespace {

constexpr std::uint32_t Generator = 0x04C11DB7;  // without its x^32, bit k the coefficient of x^k

constexpr std::uint32_t TimesX(std::uint32_t Remainder) {
    return (Remainder << 1) ^ ((Remainder & 0x80000000u) != 0 ? Generator : 0u);
}

// A * B mod P, by Horner's rule over the bits of B.
constexpr std::uint32_t MultiplyMod(std::uint32_t A, std::uint32_t B) {
    std::uint32_t Product = 0;
    for (int Bit = 31; Bit >= 0; --Bit) {
        Product = TimesX(Product);
        if ((B >> Bit & 1u) != 0) {
            Product ^= A;
        }
    }
    return Product;
}

// x^Exponent mod P, by square and multiply.
constexpr std::uint32_t XPowerMod(std::uint64_t Exponent) {
    std::uint32_t Power = 1;
    std::uint32_t Square = 2;  // x
    for (; Exponent != 0; Exponent >>= 1) {
        if ((Exponent & 1u) != 0) {
            Power = MultiplyMod(Power, Square);
        }
        Square = MultiplyMod(Square, Square);
    }
    return Power;
}

// A remainder as a reflected 64-bit word: the coefficient of x^k in bit 63 - k.
constexpr std::uint64_t Reflected(std::uint32_t Remainder) {
    std::uint64_t Word = 0;
    for (int K = 0; K < 32; ++K) {
        Word |= std::uint64_t{Remainder >> K & 1u} << (63 - K);
    }
    return Word;
}

static_assert(XPowerMod(32) == Generator);
static_assert(Reflected(1) == std::uint64_t{1} << 63);

constexpr std::size_t ChunkBytes = 16;
// The registers folded side by side, so that a product's latency is spent on the others.
constexpr std::size_t InFlight = 8;

// A fold's multipliers as a register holds them: for the high half (the low word), then the low.
struct FoldDistance {
    std::uint64_t ForLowWord, ForHighWord;
};

constexpr FoldDistance DistanceOf(std::uint64_t Bits) {
    return {Reflected(XPowerMod(Bits + 63)), Reflected(XPowerMod(Bits - 1))};
}

#define QUORVEX_CLMUL gnu::target("pclmul,sse4.1"), gnu::always_inline

[[QUORVEX_CLMUL]] inline __m128i Load(const std::uint8_t* At) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}

[[QUORVEX_CLMUL]] inline __m128i Multipliers(FoldDistance Distance) {
    return _mm_set_epi64x(static_cast<long long>(Distance.ForHighWord),
                          static_cast<long long>(Distance.ForLowWord));
}

// A * x^D mod P (below x^96), for the multipliers of the distance D.
[[QUORVEX_CLMUL]] inline __m128i Fold(__m128i A, __m128i By) {
    return _mm_xor_si128(_mm_clmulepi64_si128(A, By, 0x00), _mm_clmulepi64_si128(A, By, 0x11));
}

// Sum holds the chunks before chunk First; the rest are folded in one at a time.
[[QUORVEX_CLMUL]] inline void FinishChunks(const std::uint8_t* Bytes, std::size_t Chunks,
                                           std::size_t First, __m128i Sum, std::uint8_t* Folded) {
    const __m128i ByNext = Multipliers(DistanceOf(8 * ChunkBytes));
    for (std::size_t C = First; C < Chunks; ++C) {
        Sum = _mm_xor_si128(Fold(Sum, ByNext), Load(Bytes + C * ChunkBytes));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Folded), Sum);
}

// Eight chunks in flight, each folded over the distance of all of them, joined in their order.
[[gnu::target("pclmul,sse4.1")]] void Fold128(const std::uint8_t* Bytes, std::size_t Chunks,
                                              std::uint32_t Start, std::uint8_t* Folded) {
    const __m128i StartInFirst = _mm_cvtsi32_si128(static_cast<int>(Start));
    if (Chunks < 2 * InFlight) {
        return FinishChunks(Bytes, Chunks, 1, _mm_xor_si128(Load(Bytes), StartInFirst), Folded);
    }
    const __m128i ByRound = Multipliers(DistanceOf(8 * ChunkBytes * InFlight));
    const __m128i ByNext = Multipliers(DistanceOf(8 * ChunkBytes));
    __m128i Chain[InFlight];
#pragma GCC unroll 8
    for (std::size_t C = 0; C < InFlight; ++C) {
        Chain[C] = Load(Bytes + C * ChunkBytes);
    }
    Chain[0] = _mm_xor_si128(Chain[0], StartInFirst);
    std::size_t Done = InFlight;
    for (; Done + InFlight <= Chunks; Done += InFlight) {
#pragma GCC unroll 8
        for (std::size_t C = 0; C < InFlight; ++C) {
            Chain[C] =
                _mm_xor_si128(Fold(Chain[C], ByRound), Load(Bytes + (Done + C) * ChunkBytes));
        }
    }
    __m128i Sum = Chain[0];
#pragma GCC unroll 8
    for (std::size_t C = 1; C < InFlight; ++C) {
        Sum = _mm_xor_si128(Fold(Sum, ByNext), Chain[C]);
    }
    FinishChunks(Bytes, Chunks, Done, Sum, Folded);
}

#define QUORVEX_ZMM gnu::target("avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,sse4.1")

constexpr std::size_t ZmmChunks = 4;
constexpr std::size_t RoundChunks = ZmmChunks * InFlight;

// The multipliers that fold each chunk of a round over its distance to the round's last chunk,
// which is added as it stands (a distance of none has no multipliers): chunk S of register V
// in 64-bit words 2S and 2S + 1 of row V.
constexpr auto EndMultipliers = [] {
    std::array<std::array<std::uint64_t, 2 * ZmmChunks>, InFlight> Multipliers{};
    for (std::size_t Chunk = 0; Chunk + 1 < RoundChunks; ++Chunk) {
        const FoldDistance ToEnd = DistanceOf(8 * ChunkBytes * (RoundChunks - 1 - Chunk));
        Multipliers[Chunk / ZmmChunks][2 * (Chunk % ZmmChunks)] = ToEnd.ForLowWord;
        Multipliers[Chunk / ZmmChunks][2 * (Chunk % ZmmChunks) + 1] = ToEnd.ForHighWord;
    }
    return Multipliers;
}();

[[QUORVEX_ZMM, gnu::always_inline]] inline __m512i FoldZmm(__m512i A, __m512i By, __m512i In) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(A, By, 0x00),
                                     _mm512_clmulepi64_epi128(A, By, 0x11), In, 0x96);
}

// Four chunks a register, eight registers in flight; when the rounds end, every chunk is folded
// over its distance to the last one, and the 128-bit fold takes the chunks after them.
[[QUORVEX_ZMM]] void Fold512(const std::uint8_t* Bytes, std::size_t Chunks, std::uint32_t Start,
                             std::uint8_t* Folded) {
    if (Chunks < 2 * RoundChunks) {
        return Fold128(Bytes, Chunks, Start, Folded);
    }
    const __m512i ByRound =
        _mm512_broadcast_i32x4(Multipliers(DistanceOf(8 * ChunkBytes * RoundChunks)));
    __m512i Chain[InFlight];
#pragma GCC unroll 8
    for (std::size_t V = 0; V < InFlight; ++V) {
        Chain[V] = _mm512_loadu_si512(Bytes + V * ZmmChunks * ChunkBytes);
    }
    Chain[0] = _mm512_xor_si512(Chain[0],
                                _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(Start))));
    std::size_t Done = RoundChunks;
    for (; Done + RoundChunks <= Chunks; Done += RoundChunks) {
#pragma GCC unroll 8
        for (std::size_t V = 0; V < InFlight; ++V) {
            Chain[V] = FoldZmm(Chain[V], ByRound,
                               _mm512_loadu_si512(Bytes + (Done + V * ZmmChunks) * ChunkBytes));
        }
    }
    __m512i Sums = _mm512_setzero_si512();
#pragma GCC unroll 8
    for (std::size_t V = 0; V < InFlight; ++V) {
        Sums = FoldZmm(Chain[V], _mm512_loadu_si512(EndMultipliers[V].data()), Sums);
    }
    const __m256i Halves =
        _mm256_xor_si256(_mm512_castsi512_si256(Sums), _mm512_extracti64x4_epi64(Sums, 1));
    const __m128i Sum = _mm_xor_si128(
        _mm_xor_si128(_mm256_castsi256_si128(Halves), _mm256_extracti128_si256(Halves, 1)),
        _mm512_extracti32x4_epi32(Chain[InFlight - 1], 3));
    FinishChunks(Bytes, Chunks, Done, Sum, Folded);
}

#undef QUORVEX_ZMM
#undef QUORVEX_CLMUL

const Crc32Form Folding128{"pclmul", Fold128};
const Crc32Form Folding512{"vpclmul512", Fold512};
const std::array<const Crc32Form*, 2> FoldingForms{&Folding128, &Folding512};

}  // namespace

std::span<const Crc32Form* const> CarrylessCrc32FormsFor(const X86Answers& Answers) {
    constexpr unsigned Leaf1 = bit_PCLMUL | bit_SSE4_1;
    if ((Answers.Leaf1Ecx & Leaf1) != Leaf1) {
        return {};
    }
    return std::span(FoldingForms).first(HasZmmCarryless(Answers) ? 2 : 1);
}

}  // namespace quorvex

#else

std::span<const quorvex::Crc32Form* const> quorvex::CarrylessCrc32FormsFor(const X86Answers&) {
    return {};
}

#endif
