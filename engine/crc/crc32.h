// CRC-32, one of the two hashes by which published images and chips are known (sha1.h has
// the other).
#pragma once

#include <cstdint>
#include <span>

namespace quorvex {

// The CRC-32 (ISO-HDLC, as zip and PNG use it) of Bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> Bytes);

}  // namespace quorvex
