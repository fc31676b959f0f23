#include "engine/crc/crc32.h"

#include <array>
#include <cstddef>

namespace quorvex {

namespace {

constexpr std::uint32_t Reflected = 0xEDB88320;  // the generator, its bits reversed
constexpr std::size_t Slices = 8;

// Table[0] is the register after each byte value; Table[K] after that byte and K zero bytes,
// so that eight bytes take one step of eight lookups (slicing by eight) instead of eight
// steps of one: the release lookup hashes a whole image.
using SliceTables = std::array<std::array<std::uint32_t, 256>, Slices>;
constexpr SliceTables Tables = [] {
    SliceTables Table{};
    for (std::uint32_t Byte = 0; Byte < 256; ++Byte) {
        std::uint32_t Register = Byte;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register = (Register >> 1) ^ ((Register & 1u) != 0 ? Reflected : 0u);
        }
        Table[0][Byte] = Register;
    }
    for (std::size_t K = 1; K < Slices; ++K) {
        for (std::size_t Byte = 0; Byte < 256; ++Byte) {
            const std::uint32_t Before = Table[K - 1][Byte];
            Table[K][Byte] = (Before >> 8) ^ Table[0][Before & 0xFFu];
        }
    }
    return Table;
}();

std::uint32_t StepByte(std::uint32_t Register, std::uint8_t Byte) {
    return (Register >> 8) ^ Tables[0][(Register ^ Byte) & 0xFFu];
}

// Eight bytes at once: the register's four bytes meet the first four, each byte's lookup
// says what it does to the register after the bytes that follow it.
std::uint32_t StepEight(std::uint32_t Register, const std::uint8_t* At) {
    const std::uint32_t Low = Register ^ (std::uint32_t{At[0]} | std::uint32_t{At[1]} << 8 |
                                          std::uint32_t{At[2]} << 16 | std::uint32_t{At[3]} << 24);
    return Tables[7][Low & 0xFFu] ^ Tables[6][Low >> 8 & 0xFFu] ^ Tables[5][Low >> 16 & 0xFFu] ^
           Tables[4][Low >> 24] ^ Tables[3][At[4]] ^ Tables[2][At[5]] ^ Tables[1][At[6]] ^
           Tables[0][At[7]];
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> Bytes) {
    std::uint32_t Register = 0xFFFFFFFF;
    std::size_t At = 0;
    for (; At + Slices <= Bytes.size(); At += Slices) {
        Register = StepEight(Register, Bytes.data() + At);
    }
    for (; At < Bytes.size(); ++At) {
        Register = StepByte(Register, Bytes[At]);
    }
    return ~Register;
}

}  // namespace quorvex
