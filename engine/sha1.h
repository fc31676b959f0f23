// SHA-1 and CRC-32, the two hashes by which published images and chips are known.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvex {

// The SHA-1 of Bytes as 40 lower-case hexadecimal digits.
std::string Sha1Hex(std::span<const std::uint8_t> Bytes);

// The CRC-32 (ISO-HDLC, as zip and PNG use it) of Bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> Bytes);

}  // namespace quorvex
