// The carry-less multiplication forms of the CRC passes, for x86-64 processors: with PCLMULQDQ
// and SSE4.1 on 128-bit registers, and with VPCLMULQDQ on 256-bit (AVX2) and 512-bit (AVX-512)
// ones. The bytes are taken 16 at a time as one polynomial of degree below 128, the first byte
// highest: a register's bit k is the chunk's coefficient of x^k. Folding an accumulator over a
// distance of D bits multiplies it by x^D modulo P in two carry-less products, one for each
// 64-bit half (by x^(D+64) mod P and x^D mod P); the products stay below x^80, so the next
// chunk is simply XORed onto them. Several accumulators run at once so that the products'
// latencies overlap; the lanes of an interleaved image are separated by byte shuffles as they
// are loaded, each lane with accumulators of its own. A wide register holds two or four chunks
// side by side, each in a 128-bit slot of its own, of one lane or of several, and folds them
// all by the same two instructions; when its rounds end, each slot is folded over its distance
// to their end into its lane's 128-bit sum, and the 128-bit fold takes the lane's last chunks.
// At the end a Barrett reduction leaves the 16-bit remainder. Every function is built for its
// form's instructions alone, and a form is offered only where the processor says it has them
// and the system saves the registers they use; a build for any other processor (the page's
// WebAssembly among them) has no such form.
#include "engine/crc/crc16_forms.h"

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
#include <span>

#include "engine/crc/crc16_algebra.h"

namespace quorvex {

namespace {

using namespace crc16_algebra;

constexpr std::size_t ChunkBytes = 16;
// The registers folded side by side, so that a product's latency is spent on the others.
constexpr std::size_t InFlight = 8;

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

// Sum[j] holds lane j's chunks before chunk First, folded; Sums[j] := lane j's CRC over the
// first Lanes * Length bytes at Bytes once its chunks from First on have been folded in one at
// a time, and its last Length % 16 bytes as one short chunk, over their own length.
template <typename Arranged>
[[QUORVEX_CLMUL]] inline void FinishLanes(const std::uint8_t* Bytes, std::size_t Length,
                                          std::size_t First, __m128i* Sum, std::uint16_t* Sums) {
    constexpr std::size_t Lanes = Arranged::Lanes;
    constexpr std::size_t RowBytes = ChunkBytes * Lanes;  // one chunk of every lane
    const __m128i ByNext = Multipliers(DistanceOf(8 * ChunkBytes));
    const std::size_t Chunks = Length / ChunkBytes;
    const std::uint8_t* At = Bytes + First * RowBytes;
    for (std::size_t C = First; C < Chunks; ++C, At += RowBytes) {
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

// Sums[j] := the CRC of lane j of the first Lanes * Length bytes at Bytes. Eight chunks are in
// flight: a lane's chunks go round its Chains accumulators in turn, each folded over the
// distance of all of them, and the chains are joined in their order at the end.
template <typename Arranged>
[[gnu::target("pclmul,sse4.1")]] void FoldLanes(const std::uint8_t* Bytes, std::size_t Length,
                                                std::uint16_t* Sums) {
    constexpr std::size_t Lanes = Arranged::Lanes;
    constexpr std::size_t Chains = InFlight / Lanes;
    constexpr std::size_t RowBytes = ChunkBytes * Lanes;
    constexpr FoldDistance Round = DistanceOf(8 * ChunkBytes * Chains);
    const __m128i ByNext = Multipliers(DistanceOf(8 * ChunkBytes));
    const std::size_t Rounds = Length / ChunkBytes / Chains;

    __m128i Sum[Lanes];
#pragma GCC unroll 4
    for (__m128i& LaneSum : Sum) {
        LaneSum = _mm_setzero_si128();
    }
    if (Rounds > 0) {
        const std::uint8_t* At = Bytes;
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
    FinishLanes<Arranged>(Bytes, Length, Rounds * Chains, Sum, Sums);
}

// How the bytes stand in a wide register's slots: each block of BlockBytes bytes of the image
// is loaded into VectorsPerBlock registers of Slots slots each, slot S of register V holding
// chunk SlotChunk(V, S) of lane SlotLane(V, S) in the block (a lane has BlockBytes / Lanes
// bytes of a block). Narrow is the same arrangement for the 128-bit fold.

// The multipliers that fold each slot of each register of a round over its distance to the
// round's end: slot S's in 64-bit words 2S (low) and 2S + 1 (high), as Multipliers puts them.
template <typename Wide>
constexpr auto EndMultipliers = [] {
    constexpr std::size_t LaneChunksPerBlock = Wide::BlockBytes / Wide::Lanes / ChunkBytes;
    constexpr std::size_t BlocksPerRound = InFlight / Wide::VectorsPerBlock;
    constexpr std::size_t RoundChunks = LaneChunksPerBlock * BlocksPerRound;
    std::array<std::array<std::uint64_t, 2 * Wide::Slots>, InFlight> Multipliers{};
    for (std::size_t V = 0; V < InFlight; ++V) {
        for (std::size_t S = 0; S < Wide::Slots; ++S) {
            const std::size_t Chunk = V / Wide::VectorsPerBlock * LaneChunksPerBlock +
                                      Wide::SlotChunk(V % Wide::VectorsPerBlock, S);
            const FoldDistance ToEnd = DistanceOf(8 * ChunkBytes * (RoundChunks - 1 - Chunk));
            Multipliers[V][2 * S] = ToEnd.Low;
            Multipliers[V][2 * S + 1] = ToEnd.High;
        }
    }
    return Multipliers;
}();

// The bytes of one lane of a round, which each slot's fold covers.
template <typename Wide>
constexpr std::size_t RoundLaneBytes = (InFlight / Wide::VectorsPerBlock) * Wide::BlockBytes
                                       / Wide::Lanes;

#define QUORVEX_YMM gnu::target("avx2,vpclmulqdq,pclmul,sse4.1")

[[QUORVEX_YMM, gnu::always_inline]] inline __m256i Load256(const std::uint8_t* At) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
}

[[QUORVEX_YMM, gnu::always_inline]] inline __m256i Shuffled256(const std::uint8_t* At,
                                                               const ShuffleMask& Mask) {
    return _mm256_shuffle_epi8(Load256(At), _mm256_broadcastsi128_si256(Load(Mask.data())));
}

// Two chunks of a region, in the order of Mask.
template <const ShuffleMask& Mask, typename NarrowArrangement>
struct RegionYmm {
    using Narrow = NarrowArrangement;
    static constexpr std::size_t Lanes = 1, BlockBytes = 32, VectorsPerBlock = 1, Slots = 2;
    static constexpr std::size_t SlotLane(std::size_t, std::size_t) { return 0; }
    static constexpr std::size_t SlotChunk(std::size_t, std::size_t Slot) { return Slot; }
    [[QUORVEX_YMM, gnu::always_inline]] static void Load(const std::uint8_t* At, __m256i* Out) {
        Out[0] = Shuffled256(At, Mask);
    }
};

// 32 bytes of two lanes: each half's eight bytes of a lane in a 64-bit word, the words then
// paired up, the first half's on top: slot S lane S's chunk.
struct TwoLanesYmm {
    using Narrow = TwoLanes;
    static constexpr std::size_t Lanes = 2, BlockBytes = 32, VectorsPerBlock = 1, Slots = 2;
    static constexpr std::size_t SlotLane(std::size_t, std::size_t Slot) { return Slot; }
    static constexpr std::size_t SlotChunk(std::size_t, std::size_t) { return 0; }
    [[QUORVEX_YMM, gnu::always_inline]] static void Load(const std::uint8_t* At, __m256i* Out) {
        Out[0] = _mm256_permute4x64_epi64(Shuffled256(At, TwoLaneHalves), 0x72);
    }
};

// 64 bytes of four lanes: each 16 bytes' four of a lane in a 32-bit word, the words of a lane
// in each 32 bytes paired into a 64-bit word, and those of the two 32 bytes paired up: the
// first register's slots hold lanes 0 and 2, the second's lanes 1 and 3.
struct FourLanesYmm {
    using Narrow = FourLanes;
    static constexpr std::size_t Lanes = 4, BlockBytes = 64, VectorsPerBlock = 2, Slots = 2;
    static constexpr std::size_t SlotLane(std::size_t Vector, std::size_t Slot) {
        return 2 * Slot + Vector;
    }
    static constexpr std::size_t SlotChunk(std::size_t, std::size_t) { return 0; }
    [[QUORVEX_YMM, gnu::always_inline]] static void Load(const std::uint8_t* At, __m256i* Out) {
        const __m256i LaneWords = _mm256_setr_epi32(4, 0, 5, 1, 6, 2, 7, 3);
        const __m256i First =
            _mm256_permutevar8x32_epi32(Shuffled256(At, FourLaneWords), LaneWords);
        const __m256i Second =
            _mm256_permutevar8x32_epi32(Shuffled256(At + 32, FourLaneWords), LaneWords);
        Out[0] = _mm256_unpacklo_epi64(Second, First);
        Out[1] = _mm256_unpackhi_epi64(Second, First);
    }
};

// A * x^D mod P in each slot, for the multipliers of its distance D, plus In.
[[QUORVEX_YMM, gnu::always_inline]] inline __m256i FoldYmm(__m256i A, __m256i By, __m256i In) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(A, By, 0x00),
                                             _mm256_clmulepi64_epi128(A, By, 0x11)),
                            In);
}

// The rounds of the 256-bit fold: InFlight registers, each folded over the round's distance,
// then each slot over its distance to the rounds' end into its lane's sum; the 128-bit fold
// takes the rest.
template <typename Wide>
[[QUORVEX_YMM]] void FoldLanes256(const std::uint8_t* Bytes, std::size_t Length,
                                  std::uint16_t* Sums) {
    constexpr std::size_t Vectors = Wide::VectorsPerBlock;
    const std::size_t Rounds = Length / RoundLaneBytes<Wide>;
    __m128i Sum[Wide::Lanes];
#pragma GCC unroll 4
    for (__m128i& LaneSum : Sum) {
        LaneSum = _mm_setzero_si128();
    }
    if (Rounds > 0) {
        const std::uint8_t* At = Bytes;
        const __m256i ByRound =
            _mm256_broadcastsi128_si256(Multipliers(DistanceOf(8 * RoundLaneBytes<Wide>)));
        __m256i Chain[InFlight];
#pragma GCC unroll 8
        for (std::size_t V = 0; V < InFlight; V += Vectors, At += Wide::BlockBytes) {
            Wide::Load(At, Chain + V);
        }
        for (std::size_t R = 1; R < Rounds; ++R) {
#pragma GCC unroll 8
            for (std::size_t V = 0; V < InFlight; V += Vectors, At += Wide::BlockBytes) {
                __m256i In[Vectors];
                Wide::Load(At, In);
#pragma GCC unroll 2
                for (std::size_t K = 0; K < Vectors; ++K) {
                    Chain[V + K] = FoldYmm(Chain[V + K], ByRound, In[K]);
                }
            }
        }
#pragma GCC unroll 8
        for (std::size_t V = 0; V < InFlight; ++V) {
            const __m256i ToEnd =
                Load256(reinterpret_cast<const std::uint8_t*>(EndMultipliers<Wide>[V].data()));
            const __m256i Folded = FoldYmm(Chain[V], ToEnd, _mm256_setzero_si256());
            const std::size_t Vector = V % Vectors;
            Sum[Wide::SlotLane(Vector, 0)] =
                _mm_xor_si128(Sum[Wide::SlotLane(Vector, 0)], _mm256_castsi256_si128(Folded));
            Sum[Wide::SlotLane(Vector, 1)] =
                _mm_xor_si128(Sum[Wide::SlotLane(Vector, 1)], _mm256_extracti128_si256(Folded, 1));
        }
    }
    FinishLanes<typename Wide::Narrow>(Bytes, Length, Rounds * RoundLaneBytes<Wide> / ChunkBytes,
                                       Sum, Sums);
}

#define QUORVEX_ZMM gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,vpclmulqdq,pclmul,sse4.1")

// Byte I of the result of VPERMB is byte Index[I] of its source.
using PermuteIndex = std::array<std::uint8_t, 64>;

// 64 bytes of LaneCount lanes (or of a region whose pairs are exchanged) in the four slots of a
// 512-bit register by one VPERMB: each lane's 64 / LaneCount bytes in slots of their own, in
// their order, each chunk's first byte on top.
template <std::size_t LaneCount, bool PairsExchanged, typename NarrowArrangement>
struct ArrangedZmm {
    using Narrow = NarrowArrangement;
    static constexpr std::size_t Lanes = LaneCount, BlockBytes = 64, VectorsPerBlock = 1, Slots = 4;
    static constexpr std::size_t SlotsPerLane = Slots / LaneCount;
    static constexpr std::size_t SlotLane(std::size_t, std::size_t Slot) {
        return Slot / SlotsPerLane;
    }
    static constexpr std::size_t SlotChunk(std::size_t, std::size_t Slot) {
        return Slot % SlotsPerLane;
    }
    static constexpr PermuteIndex Index = [] {
        PermuteIndex Sources{};
        for (std::size_t I = 0; I < Sources.size(); ++I) {
            const std::size_t Slot = I / ChunkBytes;
            const std::size_t LaneByte = ChunkBytes * SlotChunk(0, Slot) + (15 - I % ChunkBytes);
            const std::size_t Source = LaneCount * LaneByte + SlotLane(0, Slot);
            Sources[I] = static_cast<std::uint8_t>(PairsExchanged ? Source ^ 1 : Source);
        }
        return Sources;
    }();
    [[QUORVEX_ZMM, gnu::always_inline]] static void Load(const std::uint8_t* At, __m512i* Out) {
        Out[0] = _mm512_permutexvar_epi8(_mm512_loadu_si512(Index.data()), _mm512_loadu_si512(At));
    }
};

// A * x^D mod P in each slot, for the multipliers of its distance D, plus In.
[[QUORVEX_ZMM, gnu::always_inline]] inline __m512i FoldZmm(__m512i A, __m512i By, __m512i In) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(A, By, 0x00),
                                     _mm512_clmulepi64_epi128(A, By, 0x11), In, 0x96);
}

// The rounds of the 512-bit fold, as FoldLanes256's.
template <typename Wide>
[[QUORVEX_ZMM]] void FoldLanes512(const std::uint8_t* Bytes, std::size_t Length,
                                  std::uint16_t* Sums) {
    const std::size_t Rounds = Length / RoundLaneBytes<Wide>;
    __m128i Sum[Wide::Lanes];
#pragma GCC unroll 4
    for (__m128i& LaneSum : Sum) {
        LaneSum = _mm_setzero_si128();
    }
    if (Rounds > 0) {
        const std::uint8_t* At = Bytes;
        const __m512i ByRound =
            _mm512_broadcast_i32x4(Multipliers(DistanceOf(8 * RoundLaneBytes<Wide>)));
        __m512i Chain[InFlight];
#pragma GCC unroll 8
        for (std::size_t V = 0; V < InFlight; ++V, At += Wide::BlockBytes) {
            Wide::Load(At, Chain + V);
        }
        for (std::size_t R = 1; R < Rounds; ++R) {
#pragma GCC unroll 8
            for (std::size_t V = 0; V < InFlight; ++V, At += Wide::BlockBytes) {
                __m512i In;
                Wide::Load(At, &In);
                Chain[V] = FoldZmm(Chain[V], ByRound, In);
            }
        }
#pragma GCC unroll 8
        for (std::size_t V = 0; V < InFlight; ++V) {
            const __m512i Folded =
                FoldZmm(Chain[V], _mm512_loadu_si512(EndMultipliers<Wide>[V].data()),
                        _mm512_setzero_si512());
            const __m128i Slots[] = {
                _mm512_castsi512_si128(Folded), _mm512_extracti32x4_epi32(Folded, 1),
                _mm512_extracti32x4_epi32(Folded, 2), _mm512_extracti32x4_epi32(Folded, 3)};
#pragma GCC unroll 4
            for (std::size_t S = 0; S < Wide::Slots; ++S) {
                Sum[Wide::SlotLane(0, S)] = _mm_xor_si128(Sum[Wide::SlotLane(0, S)], Slots[S]);
            }
        }
    }
    FinishLanes<typename Wide::Narrow>(Bytes, Length, Rounds * RoundLaneBytes<Wide> / ChunkBytes,
                                       Sum, Sums);
}

#undef QUORVEX_ZMM
#undef QUORVEX_YMM
#undef QUORVEX_CLMUL

using LanesPass = void (*)(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums);

template <LanesPass Pass>
std::uint16_t RegionOf(const std::uint8_t* Bytes, std::size_t Length) {
    std::uint16_t Sum = 0;
    Pass(Bytes, Length, &Sum);
    return Sum;
}

const Crc16Form Folding128{"pclmul", RegionOf<FoldLanes<Region>>,
                           RegionOf<FoldLanes<SwappedRegion>>, FoldLanes<TwoLanes>,
                           FoldLanes<FourLanes>};

const Crc16Form Folding256{"vpclmul256", RegionOf<FoldLanes256<RegionYmm<Reversed, Region>>>,
                           RegionOf<FoldLanes256<RegionYmm<ReversedPairs, SwappedRegion>>>,
                           FoldLanes256<TwoLanesYmm>, FoldLanes256<FourLanesYmm>};

const Crc16Form Folding512{"vpclmul512", RegionOf<FoldLanes512<ArrangedZmm<1, false, Region>>>,
                           RegionOf<FoldLanes512<ArrangedZmm<1, true, SwappedRegion>>>,
                           FoldLanes512<ArrangedZmm<2, false, TwoLanes>>,
                           FoldLanes512<ArrangedZmm<4, false, FourLanes>>};

const std::array<const Crc16Form*, 3> FoldingForms{&Folding128, &Folding256, &Folding512};

}  // namespace

std::span<const Crc16Form* const> CarrylessCrc16FormsFor(const X86Answers& Answers) {
    constexpr unsigned Leaf1 = bit_PCLMUL | bit_SSSE3 | bit_SSE4_1;
    if ((Answers.Leaf1Ecx & Leaf1) != Leaf1) {
        return {};
    }
    const bool Ymm = SavesYmm(Answers) && (Answers.Leaf7Ebx & bit_AVX2) != 0 &&
                     (Answers.Leaf7Ecx & bit_VPCLMULQDQ) != 0;
    // The lanes are dealt out by VPERMB.
    const bool Zmm = Ymm && HasZmmCarryless(Answers) && (Answers.Leaf7Ecx & bit_AVX512VBMI) != 0;
    return std::span(FoldingForms).first(Zmm ? 3 : Ymm ? 2 : 1);
}

std::span<const Crc16Form* const> CarrylessCrc16Forms() {
    return CarrylessCrc16FormsFor(ThisProcessor());
}

}  // namespace quorvex

#else

std::span<const quorvex::Crc16Form* const> quorvex::CarrylessCrc16FormsFor(const X86Answers&) {
    return {};
}

std::span<const quorvex::Crc16Form* const> quorvex::CarrylessCrc16Forms() {
    return {};
}

#endif
