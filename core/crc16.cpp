#include "core/crc16.h"

#include "core/checked.h"

namespace quorvex {

namespace {

constexpr std::uint32_t TopBit = 1u << (Crc16Model.Width - 1);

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
    std::uint32_t Crc = Crc16Model.Init;
    for (const std::uint8_t Byte : CoveredBytes(Data, Length)) {
        Crc ^= std::uint32_t{Byte} << 8;
        for (int Bit = 0; Bit < 8; ++Bit) {
            // The shifted register has bit 16 set exactly when the polynomial (with its x^16
            // term) is applied, so the XOR keeps the register within 16 bits. The mask form
            // avoids a data-dependent branch per bit.
            const std::uint32_t Apply = 0u - ((Crc & TopBit) >> (Crc16Model.Width - 1));
            Crc = (Crc << 1) ^ (Crc16Model.Poly & Apply);
        }
    }
    return static_cast<std::uint16_t>(Crc);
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
