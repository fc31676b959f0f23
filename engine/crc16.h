// The CRC that TOS ROM images carry as their control sums, and the hex text of the log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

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

namespace detail {

// The register is kept in the top half of a 32-bit word: the arithmetic shift of bit 31
// (defined as arithmetic since C++20) is then the whole "is bit 15 set" test, and the shift
// that leaves the word drops the x^16 term that the polynomial's 17-bit form would cancel. Per
// bit that is three dependent operations.
inline constexpr int RegisterShift = 32 - Crc16Model.Width;
inline constexpr std::uint32_t AlignedPoly = (Crc16Model.Poly & 0xFFFFu) << RegisterShift;
inline constexpr std::uint32_t AlignedInit = std::uint32_t{Crc16Model.Init} << RegisterShift;

// One bit out of the register.
inline std::uint32_t Crc16Shift(std::uint32_t Register) {
    const auto TopBitMask = static_cast<std::uint32_t>(static_cast<std::int32_t>(Register) >> 31);
    return (Register << 1) ^ (AlignedPoly & TopBitMask);
}

// One byte into the register, most significant bit first.
inline std::uint32_t Crc16Step(std::uint32_t Register, std::uint8_t Byte) {
    Register ^= std::uint32_t{Byte} << 24;
    for (int Bit = 0; Bit < 8; ++Bit) {
        Register = Crc16Shift(Register);
    }
    return Register;
}

inline std::uint16_t Crc16Result(std::uint32_t Register) {
    return static_cast<std::uint16_t>(Register >> RegisterShift);
}

// The registers of LaneCount lanes side by side in one vector: each bit step is then one
// shift, mask and XOR for all lanes at once, and the lanes' dependency chains overlap.
template <std::size_t LaneCount>
using LaneRegisters [[gnu::vector_size(sizeof(std::uint32_t) * LaneCount)]] = std::uint32_t;
template <std::size_t LaneCount>
using SignedLaneRegisters [[gnu::vector_size(sizeof(std::int32_t) * LaneCount)]] = std::int32_t;

// One byte into each lane's register, most significant bit first.
template <std::size_t LaneCount, std::size_t... Lane>
LaneRegisters<LaneCount> Crc16StepLanes(LaneRegisters<LaneCount> Registers,
                                        const std::uint8_t* Bytes, std::index_sequence<Lane...>) {
    Registers ^= LaneRegisters<LaneCount>{std::uint32_t{Bytes[Lane]}...} << 24;
    for (int Bit = 0; Bit < 8; ++Bit) {
        // The arithmetic shift spreads each register's top bit over its word.
        const auto TopBitMasks = reinterpret_cast<LaneRegisters<LaneCount>>(
            reinterpret_cast<SignedLaneRegisters<LaneCount>>(Registers) >> 31);
        Registers = (Registers << 1) ^ (AlignedPoly & TopBitMasks);
    }
    return Registers;
}

// Interleaved has at least LaneCount * Length bytes, Length >= 0.
void RequireLaneBytes(ByteView Interleaved, std::size_t LaneCount, std::int32_t Length);

}  // namespace detail

// The CRC of each byte lane of Interleaved (lane j holds the bytes at LaneCount * i + j), over
// the lane's first Length bytes. The lanes' registers step side by side in one pass over the
// bytes, so the processor overlaps their dependency chains; each result equals Crc16 of that
// lane alone. Length < 0 or bytes missing for it raise RangeCheckError.
template <std::size_t LaneCount>
std::array<std::uint16_t, LaneCount> Crc16Lanes(ByteView Interleaved, std::int32_t Length) {
    detail::RequireLaneBytes(Interleaved, LaneCount, Length);
    detail::LaneRegisters<LaneCount> Registers{};
    Registers += detail::AlignedInit;
    const std::uint8_t* Bytes = Interleaved.data();
    for (std::int32_t I = 0; I < Length; ++I, Bytes += LaneCount) {
        Registers = detail::Crc16StepLanes<LaneCount>(Registers, Bytes,
                                                      std::make_index_sequence<LaneCount>());
    }
    std::array<std::uint16_t, LaneCount> Sums{};
    for (std::size_t Lane = 0; Lane < LaneCount; ++Lane) {
        Sums[Lane] = detail::Crc16Result(Registers[Lane]);
    }
    return Sums;
}

// The first Length bytes as upper-case hex pairs separated by single blanks ("60 2E 04 04").
std::string BytesToHex(ByteView Data, std::int32_t Length);

}  // namespace quorvex
