// The portable form of the CRC passes: a region or each lane is cut into segments whose
// registers take the same byte steps side by side in the vectors of the baseline instruction
// set, and the segments' CRCs are joined by polynomial multiplication. No table, no allocation.
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/crc/crc16_algebra.h"
#include "engine/crc/crc16_forms.h"

namespace quorvex {

namespace {

using namespace crc16_algebra;

// Eight 16-bit registers in one vector of the baseline instruction set (SSE2, NEON, WebAssembly
// SIMD, or plain words where there is none), and four such vectors so that their dependency
// chains overlap: 32 registers in all, slot 8v + t being element t of vector v. Slot s serves
// lane s % LaneCount, in that lane's segment s / LaneCount.
constexpr std::size_t SlotsPerVector = 8;
constexpr std::size_t VectorCount = 4;
constexpr std::size_t SlotCount = SlotsPerVector * VectorCount;

using Registers [[gnu::vector_size(sizeof(std::uint16_t) * SlotsPerVector)]] = std::uint16_t;

// How the bytes stand: LaneCount lanes interleaved, or one region whose pairs are exchanged.
// Each slot takes two bytes of its lane a step: XORed into the register, the first in its high
// byte, they leave it after two byte steps as they would one by one, since the second byte's
// bits reach the high half only after the first step. That halves the loads, which are what the
// pass spends most on: a step loads each segment's bytes of the step, its chunk, in few pieces:
// two bytes of a region, or two of each lane.
template <std::size_t LaneCount, bool PairsExchanged>
struct Arrangement {
    static_assert(LaneCount == 1 || !PairsExchanged);
    static constexpr std::size_t BytesPerStep = 2;

    // Byte I of lane Lane.
    static std::uint8_t Byte(const std::uint8_t* Bytes, std::size_t Lane, std::size_t I) {
        return Bytes[PairsExchanged ? I ^ 1 : LaneCount * I + Lane];
    }
};

// The generator's feedback F = P - x^16 (x^16 = F mod P): its top term x^FeedbackDegree and the
// rest. A byte times F reaches beyond x^15 by its top term alone, and what reaches beyond,
// times F again, stays below x^16.
constexpr int FeedbackDegree = std::bit_width(Poly16) - 1;
constexpr std::uint16_t LowerFeedback = Poly16 & ~(1u << FeedbackDegree);
static_assert(FeedbackDegree <= 12 && LowerFeedback < (1u << 9));

// U * F mod x^16 for every register: U shifted to each term of F.
template <std::size_t... Term>
[[gnu::always_inline]] inline Registers TimesFeedback(Registers U, std::index_sequence<Term...>) {
    Registers Product{};
    ((Product ^= (Poly16 >> Term & 1u) != 0 ? Registers(U << Term) : Registers{}), ...);
    return Product;
}

// One byte step of every register in R, whose byte is in its high half already, where eight
// bit steps would take four vector operations each: the register becomes its low byte times
// x^8 plus H * x^16 mod P, H being its high byte. H * x^16 = H * F mod P, and the part of H * F
// beyond x^15 is H / x^(16 - FeedbackDegree) times x^16, which is that times F; so H * x^16 mod
// P = U * F mod x^16 with U = H + H / x^(16 - FeedbackDegree).
[[gnu::always_inline]] inline Registers StepRegisters(Registers R) {
    const Registers Top = R >> 8;
    const Registers U = Top ^ (Top >> (16 - FeedbackDegree));
    return (R << 8) ^ TimesFeedback(U, std::make_index_sequence<FeedbackDegree + 1>());
}

// The two bytes at Bytes as the machine's own word: the first one low on a little-endian
// machine, high on a big-endian one.
[[gnu::always_inline]] inline std::uint16_t NativeWord(const std::uint8_t* Bytes) {
    std::uint16_t Word = 0;
    std::memcpy(&Word, Bytes, sizeof Word);
    return Word;
}

using VectorBytes [[gnu::vector_size(sizeof(Registers))]] = std::uint8_t;

// What the slots of the vector that starts at slot First take at this step, their two bytes
// each as the register takes them; segments stand SegmentStride bytes apart. A region's chunk
// is one word, turned where the machine's order of its bytes is not the register's. A chunk of
// lanes holds each lane's first byte, then each lane's second one: the first halves of the
// vector's chunks are loaded side by side as words, the second halves too, and the two
// interleaved byte by byte, each slot's first byte in its register's high byte.
template <std::size_t LaneCount, bool PairsExchanged, std::size_t First, std::size_t... Segment,
          std::size_t... B>
[[gnu::always_inline]] inline Registers SlotInput(const std::uint8_t* At, std::size_t SegmentStride,
                                                  std::index_sequence<Segment...>,
                                                  std::index_sequence<B...>) {
    constexpr bool FirstByteLow = std::endian::native == std::endian::little;
    if constexpr (LaneCount == 1) {
        const Registers Words{NativeWord(At + (First + Segment) * SegmentStride)...};
        if constexpr (FirstByteLow != PairsExchanged) {
            return (Words << 8) | (Words >> 8);
        } else {
            return Words;
        }
    } else {
        using Word = std::conditional_t<LaneCount == 2, std::uint16_t, std::uint32_t>;
        using Words [[gnu::vector_size(sizeof(Registers))]] = Word;
        const auto WordAt = [](const std::uint8_t* Bytes) {
            Word Value = 0;
            std::memcpy(&Value, Bytes, sizeof Value);
            return Value;
        };
        const Words FirstWords{WordAt(At + (First / LaneCount + Segment) * SegmentStride)...};
        const Words SecondWords{
            WordAt(At + (First / LaneCount + Segment) * SegmentStride + LaneCount)...};
        const auto Firsts = reinterpret_cast<VectorBytes>(FirstWords);
        const auto Seconds = reinterpret_cast<VectorBytes>(SecondWords);
        // A register's first byte in memory is its low one on a little-endian machine.
        const VectorBytes& EvenBytes = FirstByteLow ? Seconds : Firsts;
        const VectorBytes& OddBytes = FirstByteLow ? Firsts : Seconds;
        return reinterpret_cast<Registers>(__builtin_shufflevector(
            EvenBytes, OddBytes, (B % 2 == 0 ? B / 2 : sizeof(Registers) + B / 2)...));
    }
}

template <std::size_t LaneCount, bool PairsExchanged, std::size_t... Vector>
[[gnu::always_inline]] inline void StepSlots(Registers (&R)[VectorCount], const std::uint8_t* At,
                                             std::size_t SegmentStride,
                                             std::index_sequence<Vector...>) {
    ((R[Vector] ^= SlotInput<LaneCount, PairsExchanged, Vector * SlotsPerVector>(
          At, SegmentStride, std::make_index_sequence<SlotsPerVector / LaneCount>(),
          std::make_index_sequence<sizeof(Registers)>())),
     ...);
    for (std::size_t Byte = 0; Byte < Arrangement<LaneCount, PairsExchanged>::BytesPerStep;
         ++Byte) {
        ((R[Vector] = StepRegisters(R[Vector])), ...);
    }
}

// Sums[j] := the CRC of lane j of the first LaneCount * Length bytes at Bytes.
template <std::size_t LaneCount, bool PairsExchanged = false>
void SegmentedLanes(const std::uint8_t* Bytes, std::size_t Length, std::uint16_t* Sums) {
    using Arranged = Arrangement<LaneCount, PairsExchanged>;
    static_assert(SlotCount % LaneCount == 0);
    constexpr std::size_t SegmentsPerLane = SlotCount / LaneCount;
    constexpr std::size_t Step = Arranged::BytesPerStep;
    // A whole number of steps, so that exchanged pairs never straddle two segments.
    const std::size_t SegmentLength = Length / SegmentsPerLane / Step * Step;
    const std::size_t SegmentStride = SegmentLength * LaneCount;

    Registers R[VectorCount]{};
    const std::uint8_t* At = Bytes;
    for (std::size_t I = 0; I < SegmentLength; I += Step, At += Step * LaneCount) {
        StepSlots<LaneCount, PairsExchanged>(R, At, SegmentStride,
                                             std::make_index_sequence<VectorCount>());
    }

    const std::uint16_t SegmentShift = XPowerMod(std::uint64_t{8} * SegmentLength);
    for (std::size_t Lane = 0; Lane < LaneCount; ++Lane) {
        std::uint16_t Register = 0;
        for (std::size_t Segment = 0; Segment < SegmentsPerLane; ++Segment) {
            const std::size_t Slot = Segment * LaneCount + Lane;
            Register = MultiplyMod(Register, SegmentShift) ^
                       R[Slot / SlotsPerVector][Slot % SlotsPerVector];
        }
        // The lane's last bytes, fewer than Step * SegmentsPerLane, after its last segment.
        for (std::size_t I = SegmentsPerLane * SegmentLength; I < Length; ++I) {
            Register = StepByte(Register, Arranged::Byte(Bytes, Lane, I));
        }
        Sums[Lane] = Register;
    }
}

template <bool PairsExchanged>
std::uint16_t SegmentedRegion(const std::uint8_t* Bytes, std::size_t Length) {
    std::uint16_t Sum = 0;
    SegmentedLanes<1, PairsExchanged>(Bytes, Length, &Sum);
    return Sum;
}

}  // namespace

const Crc16Form PortableCrc16Form{"portable", SegmentedRegion<false>, SegmentedRegion<true>,
                                  SegmentedLanes<2>, SegmentedLanes<4>};

}  // namespace quorvex
