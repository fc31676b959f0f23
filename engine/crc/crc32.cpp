#include "engine/crc/crc32.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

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

// Below four chunks the tables take the bytes as soon as a fold would.
constexpr std::size_t FoldedAtLeast = 64;

const Crc32Form TablesOnly{"tables", nullptr};

}  // namespace

std::span<const Crc32Form* const> Crc32FormsOfThisCpu() {
    static constexpr std::size_t Most = 3;
    static const auto [Forms, Count] = [] {
        std::array<const Crc32Form*, Most> All{&TablesOnly};
        const std::span<const Crc32Form* const> Carryless = CarrylessCrc32FormsFor(ThisProcessor());
        std::copy(Carryless.begin(), Carryless.end(), All.begin() + 1);
        return std::pair(All, 1 + Carryless.size());
    }();
    return std::span(Forms).first(Count);
}

std::uint32_t Crc32(std::span<const std::uint8_t> Bytes) {
    static const Crc32Form& Fastest = *Crc32FormsOfThisCpu().back();
    return Crc32(Bytes, Fastest);
}

std::uint32_t Crc32(std::span<const std::uint8_t> Bytes, const Crc32Form& Form) {
    std::uint32_t Register = 0xFFFFFFFF;
    std::size_t At = 0;
    if (Form.Fold != nullptr && Bytes.size() >= FoldedAtLeast) {
        const std::size_t Chunks = Bytes.size() / 16;
        std::array<std::uint8_t, 16> Folded{};
        Form.Fold(Bytes.data(), Chunks, Register, Folded.data());
        Register = StepEight(StepEight(0, Folded.data()), Folded.data() + 8);
        At = 16 * Chunks;
    }
    for (; At + Slices <= Bytes.size(); At += Slices) {
        Register = StepEight(Register, Bytes.data() + At);
    }
    for (; At < Bytes.size(); ++At) {
        Register = StepByte(Register, Bytes[At]);
    }
    return ~Register;
}

}  // namespace quorvex
