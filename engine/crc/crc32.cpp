#include "engine/crc/crc32.h"

#include <array>

namespace quorvex {

namespace {

// The register after each byte value, so that a byte takes one step instead of eight: the
// release lookup hashes a whole image with it.
constexpr std::array<std::uint32_t, 256> Crc32Table = [] {
    std::array<std::uint32_t, 256> Table{};
    for (std::uint32_t Byte = 0; Byte < 256; ++Byte) {
        std::uint32_t Register = Byte;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register = (Register >> 1) ^ ((Register & 1u) != 0 ? 0xEDB88320u : 0u);
        }
        Table[Byte] = Register;
    }
    return Table;
}();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> Bytes) {
    std::uint32_t Register = 0xFFFFFFFF;
    for (const std::uint8_t Byte : Bytes) {
        Register = (Register >> 8) ^ Crc32Table[(Register ^ Byte) & 0xFFu];
    }
    return ~Register;
}

}  // namespace quorvex
