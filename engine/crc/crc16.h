// The CRC that TOS ROM images carry as their control sums, and the hex text of the log.
#pragma once

#include <array>
#include <cstddef>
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

// The bit loop shifts most significant bit first and returns its register as it stands; the
// faster passes add the registers of a region's parts as polynomials, which holds only for a
// register that starts at zero and is not inverted at the end.
static_assert(Crc16Model.Width == 16 && Crc16Model.Poly == 0x11021);
static_assert(!Crc16Model.RefIn && !Crc16Model.RefOut);
static_assert(Crc16Model.Init == 0 && Crc16Model.XorOut == 0);

using ByteView = std::span<const std::uint8_t>;

// CRC of the first Length bytes of Data, computed bit by bit (no table). Length <= 0 gives 0
// without reading Data; a Length past the end raises RangeCheckError; the smallest int32 raises
// IntegerOverflowError. The reference that every faster pass below is held to.
std::uint16_t Crc16(ByteView Data, std::int32_t Length);

struct Crc16Form;

// The forms that the faster passes take; the fastest that this processor runs unless told.
const Crc16Form& FastestCrc16Form();

// The same CRC of the same bytes, with the same errors, many times as fast.
std::uint16_t Crc16Fast(ByteView Data, std::int32_t Length,
                        const Crc16Form& Form = FastestCrc16Form());

// The CRC of the first Length bytes of Data once the two bytes of each pair are exchanged, as
// a byte-swapped image needs them, without changing Data. The bytes are taken by whole pairs:
// an odd Length needs the byte after it too. Errors as Crc16's.
std::uint16_t Crc16FastSwapped(ByteView Data, std::int32_t Length,
                               const Crc16Form& Form = FastestCrc16Form());

namespace detail {

// Interleaved has at least LaneCount * Length bytes, Length >= 0.
void RequireLaneBytes(ByteView Interleaved, std::size_t LaneCount, std::int32_t Length);

// Sums[j] := the CRC of lane j of the first LaneCount * Length bytes at Bytes, by Form.
void Crc16LanesOf(const Crc16Form& Form, std::size_t LaneCount, const std::uint8_t* Bytes,
                  std::size_t Length, std::uint16_t* Sums);

}  // namespace detail

// The CRC of each byte lane of Interleaved (lane j holds the bytes at LaneCount * i + j), over
// the lane's first Length bytes, in one pass over the bytes where they stand; each result equals
// Crc16 of that lane alone. Length < 0 or bytes missing for it raise RangeCheckError.
template <std::size_t LaneCount>
std::array<std::uint16_t, LaneCount> Crc16Lanes(ByteView Interleaved, std::int32_t Length,
                                                const Crc16Form& Form = FastestCrc16Form()) {
    static_assert(LaneCount == 2 || LaneCount == 4);
    detail::RequireLaneBytes(Interleaved, LaneCount, Length);
    std::array<std::uint16_t, LaneCount> Sums{};
    detail::Crc16LanesOf(Form, LaneCount, Interleaved.data(), static_cast<std::size_t>(Length),
                         Sums.data());
    return Sums;
}

// The first Length bytes as upper-case hex pairs separated by single blanks ("60 2E 04 04").
std::string BytesToHex(ByteView Data, std::int32_t Length);

}  // namespace quorvex
