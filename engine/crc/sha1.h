// SHA-1, one of the two hashes by which published images are known (crc32.h has the other).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvex {

// The SHA-1 of Bytes as 40 lower-case hexadecimal digits.
std::string Sha1Hex(std::span<const std::uint8_t> Bytes);

}  // namespace quorvex
