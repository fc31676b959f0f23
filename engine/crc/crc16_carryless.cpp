// The carry-less multiplication form of the CRC passes, for x86-64 processors with PCLMULQDQ and
// SSE4.1. The bytes are taken 16 at a time as one polynomial of degree below 128, the first byte
// highest: a register's bit k is the chunk's coefficient of x^k. Folding an accumulator over a
// distance of D bits multiplies it by x^D modulo P in two carry-less products, one for each
// 64-bit half (by x^(D+64) mod P and x^D mod P); the products stay below x^80, so the next
// chunk is simply XORed onto them. Several accumulators run at once so that the products'
// latencies overlap; the lanes of an interleaved image are separated by byte shuffles as they
// are loaded, each lane with accumulators of its own. At the end a Barrett reduction leaves the
// 16-bit remainder. Every function is built for those instructions alone, and the form is
// offered only where the processor says it has them; a build for any other processor (the
// page's WebAssembly among them) has no such form.
#include "engine/crc/crc16_forms.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#include <array>

#include "engine/crc/crc16_algebra.h"

namespace quorvex {

namespace {

using namespace crc16_algebra;

constexpr std::size_t ChunkBytes = 16;

// A fold's two multipliers: x^Bits mod P for the low half, x^(Bits+64) mod P for the high half.
struct FoldDistance {
    std::uint16_t Low, High;
};

constexpr FoldDistance DistanceOf(std::uint64_t Bits) {
    return {XPowerMod(Bits), XPowerMod(Bits + 64)};
}

// The distances that bring in a last chunk of 1 to 15 bytes (index 0 is never used).
constexpr auto TailDistances = [] {
    std::array<FoldDistance, ChunkBytes> Distances{};
    for (std::size_t Bytes = 0; Bytes < ChunkBytes; ++Bytes) {
        Distances[Bytes] = DistanceOf(8 * Bytes);
    }
    return Distances;
}();

// Byte shuffles as PSHUFB takes them: byte I of the result is byte Mask[I] of the source.
using ShuffleMask = std::array<std::uint8_t, 16>;

template <typename SourceOf>
constexpr ShuffleMask MakeMask(SourceOf Source) {
    ShuffleMask Mask{};
    for (std::size_t I = 0; I < Mask.size(); ++I) {
        Mask[I] = static_cast<std::uint8_t>(Source(I));
    }
    return Mask;
}

// A chunk's first byte on top.
alignas(16) constexpr ShuffleMask Reversed = MakeMask([](std::size_t I) { return 15 - I; });
// The same of bytes whose pairs are exchanged.
alignas(16) constexpr ShuffleMask ReversedPairs = MakeMask([](std::size_t I) {
    return (15 - I) ^ 1;
});
// 16 bytes of two lanes: the low half lane 0's eight, the high half lane 1's, first on top.
alignas(16) constexpr ShuffleMask TwoLaneHalves = MakeMask([](std::size_t I) {
    return 2 * (7 - I % 8) + I / 8;
});
// 16 bytes of four lanes: 32-bit word d lane d's four, first on top.
alignas(16) constexpr ShuffleMask FourLaneWords = MakeMask([](std::size_t I) {
    return 4 * (3 - I % 4) + I / 4;
});

#define QUORVEX_CLMUL gnu::target("pclmul,sse4.1"), gnu::always_inline

[[QUORVEX_CLMUL]] inline __m128i Load(const std::uint8_t* At) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
}

[[QUORVEX_CLMUL]] inline __m128i Shuffled(const std::uint8_t* At, const ShuffleMask& Mask) {
    return _mm_shuffle_epi8(Load(At), Load(Mask.data()));
}

[[QUORVEX_CLMUL]] inline __m128i Multipliers(FoldDistance Distance) {
    return _mm_set_epi64x(Distance.High, Distance.Low);
}

// A * x^D mod P, below x^80, for the multipliers of the distance D.
[[QUORVEX_CLMUL]] inline __m128i Fold(__m128i A, __m128i By) {
    return _mm_xor_si128(_mm_clmulepi64_si128(A, By, 0x00), _mm_clmulepi64_si128(A, By, 0x11));
}

// A * x^16 mod P: the CRC of the bytes that A stands for.
[[QUORVEX_CLMUL]] inline std::uint16_t Reduce(__m128i A) {
    constexpr std::uint16_t X64 = XPowerMod(64), X80 = XPowerMod(80);
    const __m128i Narrowing = _mm_set_epi64x(X64, X80);
    // The high half down by x^80 mod P, the low half up by 16 bits: below x^80.
    const __m128i Below80 = _mm_xor_si128(_mm_clmulepi64_si128(A, Narrowing, 0x01),
                                          _mm_slli_si128(_mm_move_epi64(A), 2));
    // The 16 bits at x^64 and above down by x^64 mod P: below x^64.
    const __m128i Below64 =
        _mm_xor_si128(_mm_clmulepi64_si128(Below80, Narrowing, 0x11), _mm_move_epi64(Below80));
    // Barrett: for C below x^64 the quotient C / P is exactly
    // ((C / x^16) * (x^64 / P)) / x^48, each division dropping its remainder; C minus the
    // quotient times P is the remainder.
    constexpr std::uint64_t Reciprocal = XPowerQuotient(64);
    const __m128i Barrett = _mm_set_epi64x(Crc16Model.Poly, static_cast<long long>(Reciprocal));
    const __m128i Quotient =
        _mm_srli_si128(_mm_clmulepi64_si128(_mm_srli_epi64(Below64, 16), Barrett, 0x00), 6);
    const __m128i Product = _mm_clmulepi64_si128(Quotient, Barrett, 0x10);
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_xor_si128(Below64, Product)));
}

// How the bytes stand. Load puts one chunk of each lane into Chunks from the 16 * Lanes bytes
// at At; Byte is byte I of lane Lane, for the last few bytes.
struct Region {
    static constexpr std::size_t Lanes = 1;
    [[QUORVEX_CLMUL]] static void Load(const std::uint8_t* At, __m128i* Chunks) {
        Chunks[0] = Shuffled(At, Reversed);
    }
    static std::uint8_t Byte(const std::uint8_t* Bytes, std::size_t, std::size_t I) {
        return Bytes[I];
    }
};

struct SwappedRegion {
    static constexpr std::size_t Lanes = 1;
    [[QUORVEX_CLMUL]] static void Load(const std::uint8_t* At, __m128i* Chunks) {
        Chunks[0] = Shuffled(At, ReversedPairs);
    }
    static std::uint8_t Byte(const std::uint8_t* Bytes, std::size_t, std::size_t I) {
        return Bytes[I ^ 1];
    }
};

// Each 16 bytes hold eight of each lane; the halves of two such vectors are paired up.
struct TwoLanes {
    static constexpr std::size_t Lanes = 2;
    [[QUORVEX_CLMUL]] static void Load(const std::uint8_t* At, __m128i* Chunks) {
        const __m128i First = Shuffled(At, TwoLaneHalves);
        const __m128i Second = Shuffled(At + 16, TwoLaneHalves);
        Chunks[0] = _mm_unpacklo_epi64(Second, First);
        Chunks[1] = _mm_unpackhi_epi64(Second, First);
    }
    static std::uint8_t Byte(const std::uint8_t* Bytes, std::size_t Lane, std::size_t I) {
        return Bytes[2 * I + Lane];
    }
};

// Each 16 bytes hold four of each lane; four such vectors are transposed as a 4 x 4 matrix of
// 32-bit words, the last vector's words at the bottom.
struct FourLanes {
    static constexpr std::size_t Lanes = 4;
    [[QUORVEX_CLMUL]] static void Load(const std::uint8_t* At, __m128i* Chunks) {
        const __m128i Row0 = Shuffled(At + 48, FourLaneWords);
        const __m128i Row1 = Shuffled(At + 32, FourLaneWords);
        const __m128i Row2 = Shuffled(At + 16, FourLaneWords);
        const __m128i Row3 = Shuffled(At, FourLaneWords);
        const __m128i Low01 = _mm_unpacklo_epi32(Row0, Row1);
        const __m128i Low23 = _mm_unpacklo_epi32(Row2, Row3);
        const __m128i High01 = _mm_unpackhi_epi32(Row0, Row1);
        const __m128i High23 = _mm_unpackhi_epi32(Row2, Row3);
        Chunks[0] = _mm_unpacklo_epi64(Low01, Low23);
        Chunks[1] = _mm_unpackhi_epi64(Low01, Low23);
        Chunks[2] = _mm_unpacklo_epi64(High01, High23);
        Chunks[3] = _mm_unpackhi_epi64(High01, High23);
    }
    static std::uint8_t Byte(const std::uint8_t* Bytes, std::size_t Lane, std::size_t I) {
        return Bytes[4 * I + Lane];
    }
};

// Sums[j] := the CRC of lane j of the first Lanes * Length bytes at Bytes. Eight chunks are in
// flight: a lane's chunks go round its Chains accumulators in turn, each folded over the
// distance of all of them, and the chains are joined in their order at the end. The last
// Length % 16 bytes of each lane come as one short chunk, folded in over their own length.
template <typename Arranged>
[[gnu::target("pclmul,sse4.1")]] void FoldLanes(const std::uint8_t* Bytes, std::size_t Length,
                                                std::uint16_t* Sums) {
    constexpr std::size_t Lanes = Arranged::Lanes;
    constexpr std::size_t Chains = 8 / Lanes;
    constexpr std::size_t RowBytes = ChunkBytes * Lanes;  // one chunk of every lane
    constexpr FoldDistance Round = DistanceOf(8 * ChunkBytes * Chains);
    constexpr FoldDistance Next = DistanceOf(8 * ChunkBytes);
    const __m128i ByNext = Multipliers(Next);
    const std::size_t Chunks = Length / ChunkBytes;
    const std::size_t Rounds = Chunks / Chains;

    __m128i Sum[Lanes];
#pragma GCC unroll 4
    for (__m128i& LaneSum : Sum) {
        LaneSum = _mm_setzero_si128();
    }
    const std::uint8_t* At = Bytes;
    if (Rounds > 0) {
        const __m128i ByRound = Multipliers(Round);
        __m128i Chain[Chains][Lanes];
#pragma GCC unroll 8
        for (std::size_t C = 0; C < Chains; ++C, At += RowBytes) {
            Arranged::Load(At, Chain[C]);
        }
        for (std::size_t R = 1; R < Rounds; ++R) {
#pragma GCC unroll 8
            for (std::size_t C = 0; C < Chains; ++C, At += RowBytes) {
                __m128i In[Lanes];
                Arranged::Load(At, In);
#pragma GCC unroll 4
                for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
                    Chain[C][Lane] = _mm_xor_si128(Fold(Chain[C][Lane], ByRound), In[Lane]);
                }
            }
        }
#pragma GCC unroll 4
        for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
#pragma GCC unroll 8
            for (std::size_t C = 0; C < Chains; ++C) {
                Sum[Lane] = _mm_xor_si128(Fold(Sum[Lane], ByNext), Chain[C][Lane]);
            }
        }
    }
    for (std::size_t C = Rounds * Chains; C < Chunks; ++C, At += RowBytes) {
        __m128i In[Lanes];
        Arranged::Load(At, In);
#pragma GCC unroll 4
        for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
            Sum[Lane] = _mm_xor_si128(Fold(Sum[Lane], ByNext), In[Lane]);
        }
    }
    const std::size_t Tail = Length % ChunkBytes;
    for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
        if (Tail != 0) {
            // Right-aligned, first byte highest: the zeros above it are leading zeros, which
            // leave a CRC that starts at zero unchanged.
            alignas(16) std::array<std::uint8_t, ChunkBytes> Last{};
            for (std::size_t I = 0; I < Tail; ++I) {
                Last[Tail - 1 - I] = Arranged::Byte(Bytes, Lane, Chunks * ChunkBytes + I);
            }
            Sum[Lane] =
                _mm_xor_si128(Fold(Sum[Lane], Multipliers(TailDistances[Tail])), Load(Last.data()));
        }
        Sums[Lane] = Reduce(Sum[Lane]);
    }
}

#undef QUORVEX_CLMUL

template <typename Arranged>
std::uint16_t FoldRegion(const std::uint8_t* Bytes, std::size_t Length) {
    std::uint16_t Sum = 0;
    FoldLanes<Arranged>(Bytes, Length, &Sum);
    return Sum;
}

const Crc16Form CarrylessForm{"pclmul", FoldRegion<Region>, FoldRegion<SwappedRegion>,
                              FoldLanes<TwoLanes>, FoldLanes<FourLanes>};

}  // namespace

// One question of the processor, when the form is first chosen: the compiler's own feature
// test would set up its whole table of features in every run at start-up, which a virtual
// machine makes dear (each question leaves the guest), also for a run that checks nothing.
const Crc16Form* CarrylessCrc16Form() {
    unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
    const unsigned Needed = bit_PCLMUL | bit_SSSE3 | bit_SSE4_1;
    const bool Present = __get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx) != 0 && (Ecx & Needed) == Needed;
    return Present ? &CarrylessForm : nullptr;
}

}  // namespace quorvex

#else

const quorvex::Crc16Form* quorvex::CarrylessCrc16Form() {
    return nullptr;
}

#endif
