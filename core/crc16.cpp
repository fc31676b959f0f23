#include "core/crc16.h"

#include "core/checked.h"

namespace quorvex {

namespace {

// The register is kept in the top half of a 32-bit word: the arithmetic shift of bit 31 (defined
// as arithmetic since C++20) is then the whole "is bit 15 set" test, and the shift that leaves
// the word drops the x^16 term that the polynomial's 17-bit form would cancel. Per bit that is
// three dependent operations.
constexpr int RegisterShift = 32 - Crc16Model.Width;
constexpr std::uint32_t AlignedPoly = (Crc16Model.Poly & 0xFFFFu) << RegisterShift;

// The covered bytes: nothing for Length <= 0, else the first Length bytes. Length - 1 is the
// last index the loop reaches, so its overflow is tested before anything is read.
ByteView CoveredBytes(ByteView Data, std::int32_t Length) {
    const std::int32_t LastIndex = checked::Sub(Length, 1);
    if (LastIndex < 0) {
        return {};
    }
    return checked::First(Data, std::int64_t{LastIndex} + 1);
}

}  // namespace

std::uint16_t Crc16(ByteView Data, std::int32_t Length) {
    std::uint32_t Register = std::uint32_t{Crc16Model.Init} << RegisterShift;
    for (const std::uint8_t Byte : CoveredBytes(Data, Length)) {
        Register ^= std::uint32_t{Byte} << 24;
        for (int Bit = 0; Bit < 8; ++Bit) {
            const auto TopBitMask =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(Register) >> 31);
            Register = (Register << 1) ^ (AlignedPoly & TopBitMask);
        }
    }
    return static_cast<std::uint16_t>(Register >> RegisterShift);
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
