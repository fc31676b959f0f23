#include "engine/crc16.h"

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

}  // namespace

void detail::RequireLaneBytes(ByteView Interleaved, std::size_t LaneCount, std::int32_t Length) {
    if (Length < 0 || static_cast<std::uint64_t>(Length) * LaneCount > Interleaved.size()) {
        throw RangeCheckError();
    }
}

std::uint16_t Crc16(ByteView Data, std::int32_t Length) {
    std::uint32_t Register = detail::AlignedInit;
    for (const std::uint8_t Byte : CoveredBytes(Data, Length)) {
        Register = detail::Crc16Step(Register, Byte);
    }
    return detail::Crc16Result(Register);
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
