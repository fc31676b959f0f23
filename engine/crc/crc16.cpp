#include "engine/crc/crc16.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "engine/base/checked.h"
#include "engine/crc/crc16_forms.h"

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

// The portable form, then the folding ones that this processor has, the widest last.
std::span<const Crc16Form* const> FormsOfTheProcessor() {
    static constexpr std::size_t Most = 4;
    static const auto [Forms, Count] = [] {
        std::array<const Crc16Form*, Most> All{&PortableCrc16Form};
        const std::span<const Crc16Form* const> Carryless = CarrylessCrc16Forms();
        std::copy(Carryless.begin(), Carryless.end(), All.begin() + 1);
        return std::pair(All, 1 + Carryless.size());
    }();
    return std::span(Forms).first(Count);
}

// The forms a ScopedCrc16Forms puts in place, if one lives.
std::atomic<const std::span<const Crc16Form* const>*> PlantedForms{nullptr};

}  // namespace

std::span<const Crc16Form* const> Crc16FormsOfThisCpu() {
    const std::span<const Crc16Form* const>* Planted = PlantedForms.load(std::memory_order_acquire);
    return Planted != nullptr ? *Planted : FormsOfTheProcessor();
}

const Crc16Form& FastestCrc16Form() {
    return *Crc16FormsOfThisCpu().back();
}

ScopedCrc16Forms::ScopedCrc16Forms(std::span<const Crc16Form* const> Forms) : Forms_(Forms) {
    PlantedForms.store(&Forms_, std::memory_order_release);
}

ScopedCrc16Forms::~ScopedCrc16Forms() {
    PlantedForms.store(nullptr, std::memory_order_release);
}

void detail::RequireLaneBytes(ByteView Interleaved, std::size_t LaneCount, std::int32_t Length) {
    if (Length < 0 || static_cast<std::uint64_t>(Length) * LaneCount > Interleaved.size()) {
        throw RangeCheckError();
    }
}

void detail::Crc16LanesOf(const Crc16Form& Form, std::size_t LaneCount, const std::uint8_t* Bytes,
                          std::size_t Length, std::uint16_t* Sums) {
    (LaneCount == 2 ? Form.TwoLanes : Form.FourLanes)(Bytes, Length, Sums);
}

std::uint16_t Crc16(ByteView Data, std::int32_t Length) {
    std::uint32_t Register = std::uint32_t{Crc16Model.Init} << RegisterShift;
    for (const std::uint8_t Byte : CoveredBytes(Data, Length)) {
        Register = Crc16Step(Register, Byte);
    }
    return static_cast<std::uint16_t>(Register >> RegisterShift);
}

std::uint16_t Crc16Fast(ByteView Data, std::int32_t Length, const Crc16Form& Form) {
    const ByteView Bytes = CoveredBytes(Data, Length);
    return Form.Region(Bytes.data(), Bytes.size());
}

std::uint16_t Crc16FastSwapped(ByteView Data, std::int32_t Length, const Crc16Form& Form) {
    const ByteView Bytes = CoveredBytes(Data, Length);
    // The bytes are read by whole pairs: an odd Length takes its last pair's other byte too.
    (void)checked::First(Data, static_cast<std::int64_t>(Bytes.size() + Bytes.size() % 2));
    return Form.SwappedRegion(Bytes.data(), Bytes.size());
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
