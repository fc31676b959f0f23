// The sums of an image as they stand, without a log line and without a write: what a report
// on the image shows beside the check's own lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvex {

struct SumReading {
    // The offsets in the image of its high and its low byte as stored: in a byte-swapped image
    // the bytes of a sum over a region stand exchanged, the low byte first.
    std::array<std::size_t, 2> At;
    std::uint16_t Stored;      // the sum the image holds
    std::uint16_t Calculated;  // the CRC over the bytes it covers
};

// The one sum of a region that starts at offset 0 and is CheckSize bytes long, read as the
// whole-image check reads it (a byte-swapped region through its swap).
SumReading ReadRegionSum(std::span<const std::uint8_t> Image, std::int32_t CheckSize, bool Swapped);

// The sums of the LaneCount (2 or 4) byte lanes of Image, in the order of the lanes in the file,
// read as the interleaved checks read them.
std::vector<SumReading> ReadLaneSums(std::span<const std::uint8_t> Image, std::size_t LaneCount);

}  // namespace quorvex
