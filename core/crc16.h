// The CRC that TOS ROM images carry as their control sums, and the hex text of the log.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvex {

// A Rocksoft-style description of a CRC; the engine implements exactly one of them.
struct CrcModel {
    int Width;
    std::uint32_t Poly;  // with its top term, so a 16-bit CRC's polynomial has bit 16 set
    std::uint16_t Init;
    bool RefIn;
    bool RefOut;
    std::uint16_t XorOut;
    std::uint16_t Check;  // the CRC of the ASCII text "123456789"
};

// CRC-16/XMODEM.
inline constexpr CrcModel Crc16Model{16, 0x11021, 0x0000, false, false, 0x0000, 0x31C3};

using ByteView = std::span<const std::uint8_t>;

// CRC of the first Length bytes of Data, computed bit by bit (no table). Length <= 0 gives 0
// without reading Data; a Length past the end raises RangeCheckError; the smallest int32 raises
// IntegerOverflowError.
std::uint16_t Crc16(ByteView Data, std::int32_t Length);

// The first Length bytes as upper-case hex pairs separated by single blanks ("60 2E 04 04").
std::string BytesToHex(ByteView Data, std::int32_t Length);

}  // namespace quorvex
