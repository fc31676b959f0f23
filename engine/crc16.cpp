#include "engine/crc16.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine/checked.h"

namespace quorvex {

namespace {

// The covered bytes: nothing for Length <= 0, else the first Length bytes. Length - 1 is the
// last index the loop reaches, so its overflow is tested before anything is read.
ByteView CoveredBytes(ByteView Data, std::int32_t Length) {
    const std::int32_t LastIndex = checked::Sub(Length, 1);
    if (LastIndex < 0) {
        return {};
    }
    return checked::First(Data, std::int64_t{LastIndex} + 1);
}

// The bit loop keeps its register in the top half of a 32-bit word: the arithmetic shift of
// bit 31 (defined as arithmetic since C++20) is then the whole "is bit 15 set" test, and the
// shift that leaves the word drops the x^16 term that the polynomial's 17-bit form would
// cancel. Per bit that is three dependent operations.
constexpr int RegisterShift = 32 - Crc16Model.Width;
constexpr std::uint32_t AlignedPoly = (Crc16Model.Poly & 0xFFFFu) << RegisterShift;

// One byte into the register, most significant bit first.
std::uint32_t Crc16Step(std::uint32_t Register, std::uint8_t Byte) {
    Register ^= std::uint32_t{Byte} << 24;
    for (int Bit = 0; Bit < 8; ++Bit) {
        const auto TopBitMask =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(Register) >> 31);
        Register = (Register << 1) ^ (AlignedPoly & TopBitMask);
    }
    return Register;
}

// The segmented passes. A register is a polynomial of degree below 16 (bit k the coefficient
// of x^k), and one bit step without input multiplies it by x modulo the generator P. So the
// register after A followed by B is CRC(A) * x^(8|B|) + CRC(B) mod P: a region's segments can
// step side by side from zero and be joined afterwards.
constexpr auto Poly16 = static_cast<std::uint16_t>(Crc16Model.Poly & 0xFFFFu);

constexpr std::uint16_t TimesX(std::uint16_t Remainder) {
    const std::uint16_t Feedback = (Remainder & 0x8000) != 0 ? Poly16 : 0;
    return static_cast<std::uint16_t>(Remainder << 1) ^ Feedback;
}

// A * B mod P, by Horner's rule over the bits of B.
constexpr std::uint16_t MultiplyMod(std::uint16_t A, std::uint16_t B) {
    std::uint16_t Product = 0;
    for (int Bit = 15; Bit >= 0; --Bit) {
        Product = TimesX(Product);
        if ((B >> Bit & 1) != 0) {
            Product ^= A;
        }
    }
    return Product;
}

// x^Exponent mod P, by square and multiply.
constexpr std::uint16_t XPowerMod(std::uint64_t Exponent) {
    std::uint16_t Power = 1;
    std::uint16_t Square = 2;  // x
    for (; Exponent != 0; Exponent >>= 1) {
        if ((Exponent & 1u) != 0) {
            Power = MultiplyMod(Power, Square);
        }
        Square = MultiplyMod(Square, Square);
    }
    return Power;
}

static_assert(XPowerMod(16) == Poly16);  // x^16 = x^12 + x^5 + 1 mod P
static_assert(MultiplyMod(XPowerMod(40), XPowerMod(24)) == XPowerMod(64));

// The bit loop on a 16-bit register, for the few bytes after a lane's last whole segment.
constexpr std::uint16_t Crc16Step16(std::uint16_t Register, std::uint8_t Byte) {
    Register ^= static_cast<std::uint16_t>(Byte << 8);
    for (int Bit = 0; Bit < 8; ++Bit) {
        Register = TimesX(Register);
    }
    return Register;
}

// Eight 16-bit registers in one vector of the baseline instruction set (SSE2, NEON, or plain
// words where there is none), and four such vectors so that their dependency chains overlap:
// 32 registers in all, slot 8v + t being element t of vector v. Slot s serves lane
// s % LaneCount, in that lane's segment s / LaneCount.
constexpr std::size_t SlotsPerVector = 8;
constexpr std::size_t VectorCount = 4;
constexpr std::size_t SlotCount = SlotsPerVector * VectorCount;

using Registers [[gnu::vector_size(sizeof(std::uint16_t) * SlotsPerVector)]] = std::uint16_t;
using SignedRegisters [[gnu::vector_size(sizeof(std::int16_t) * SlotsPerVector)]] = std::int16_t;

// The bytes that each slot takes per step. A lane's bytes stand LaneCount apart, so a lane's
// slot takes one byte a step. A region's bytes stand side by side, so its slot takes two,
// loaded as one word: XORed into the register high byte first, they leave it after 16 bit
// steps as two byte steps would, since the second byte's bits reach bit 15 only after the
// first eight steps. That halves the loads, which are what the pass spends most on.
template <std::size_t LaneCount>
constexpr std::size_t BytesPerStep = LaneCount == 1 ? 2 : 1;

// One bit step of every register in R: the signed compare spreads each register's bit 15 over
// its element, and the doubling drops the x^16 term. Compares and adds, unlike shifts, issue on
// every vector unit.
[[gnu::always_inline]] inline Registers StepBit(Registers R) {
    const auto TopBitMasks = reinterpret_cast<Registers>(reinterpret_cast<SignedRegisters>(R) < 0);
    return (R + R) ^ (Poly16 & TopBitMasks);
}

// The two bytes at Bytes as the machine's own word: the first one low on a little-endian
// machine, high on a big-endian one (SlotInput puts the first one high).
[[gnu::always_inline]] inline std::uint16_t NativeWord(const std::uint8_t* Bytes) {
    std::uint16_t Word = 0;
    std::memcpy(&Word, Bytes, sizeof Word);
    return Word;
}

// What the slots of the vector that starts at slot First take at this step, in the registers'
// high half; segments stand SegmentStride bytes apart.
template <std::size_t LaneCount, std::size_t First, std::size_t... Slot>
[[gnu::always_inline]] inline Registers SlotInput(const std::uint8_t* At, std::size_t SegmentStride,
                                                  std::index_sequence<Slot...>) {
    if constexpr (LaneCount == 1) {
        const Registers Words{NativeWord(At + (First + Slot) * SegmentStride)...};
        if constexpr (std::endian::native == std::endian::little) {
            return (Words << 8) | (Words >> 8);
        } else {
            return Words;
        }
    } else {
        return Registers{static_cast<std::uint16_t>(
                   At[(First + Slot) / LaneCount * SegmentStride + (First + Slot) % LaneCount])...}
               << 8;
    }
}

template <std::size_t LaneCount, std::size_t... Vector>
[[gnu::always_inline]] inline void StepSlots(Registers (&R)[VectorCount], const std::uint8_t* At,
                                             std::size_t SegmentStride,
                                             std::index_sequence<Vector...>) {
    ((R[Vector] ^= SlotInput<LaneCount, Vector * SlotsPerVector>(
          At, SegmentStride, std::make_index_sequence<SlotsPerVector>())),
     ...);
    for (std::size_t Bit = 0; Bit < 8 * BytesPerStep<LaneCount>; ++Bit) {
        ((R[Vector] = StepBit(R[Vector])), ...);
    }
}

}  // namespace

template <std::size_t LaneCount>
void detail::Crc16LanesSegmented(const std::uint8_t* Bytes, std::size_t Length,
                                 std::uint16_t* Sums) {
    static_assert(SlotCount % LaneCount == 0);
    constexpr std::size_t SegmentsPerLane = SlotCount / LaneCount;
    constexpr std::size_t Step = BytesPerStep<LaneCount>;
    const std::size_t SegmentLength = Length / SegmentsPerLane / Step * Step;
    const std::size_t SegmentStride = SegmentLength * LaneCount;

    Registers R[VectorCount]{};
    const std::uint8_t* At = Bytes;
    for (std::size_t I = 0; I < SegmentLength; I += Step, At += Step * LaneCount) {
        StepSlots<LaneCount>(R, At, SegmentStride, std::make_index_sequence<VectorCount>());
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
            Register = Crc16Step16(Register, Bytes[LaneCount * I + Lane]);
        }
        Sums[Lane] = Register;
    }
}

template void detail::Crc16LanesSegmented<1>(const std::uint8_t*, std::size_t, std::uint16_t*);
template void detail::Crc16LanesSegmented<2>(const std::uint8_t*, std::size_t, std::uint16_t*);
template void detail::Crc16LanesSegmented<4>(const std::uint8_t*, std::size_t, std::uint16_t*);

void detail::RequireLaneBytes(ByteView Interleaved, std::size_t LaneCount, std::int32_t Length) {
    if (Length < 0 || static_cast<std::uint64_t>(Length) * LaneCount > Interleaved.size()) {
        throw RangeCheckError();
    }
}

std::uint16_t Crc16(ByteView Data, std::int32_t Length) {
    std::uint32_t Register = std::uint32_t{Crc16Model.Init} << RegisterShift;
    for (const std::uint8_t Byte : CoveredBytes(Data, Length)) {
        Register = Crc16Step(Register, Byte);
    }
    return static_cast<std::uint16_t>(Register >> RegisterShift);
}

std::uint16_t Crc16Segmented(ByteView Data, std::int32_t Length) {
    const ByteView Bytes = CoveredBytes(Data, Length);
    std::uint16_t Sum = 0;
    detail::Crc16LanesSegmented<1>(Bytes.data(), Bytes.size(), &Sum);
    return Sum;
}

std::string BytesToHex(ByteView Data, std::int32_t Length) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const ByteView Bytes = CoveredBytes(Data, Length);
    std::string Text;
    Text.reserve(Bytes.size() * 3);
    for (const std::uint8_t Byte : Bytes) {
        if (!Text.empty()) {
            Text += ' ';
        }
        Text += Digits[Byte >> 4];
        Text += Digits[Byte & 0x0F];
    }
    return Text;
}

}  // namespace quorvex
