// What the inspection of an image finds about its layout, without a check or a log line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/held_image.h"
#include "engine/log_sink.h"

namespace quorvex {

struct ImageLayout {
    bool Swapped;                // the image's byte pairs stand exchanged
    std::size_t LaneCount;       // the byte lanes its route checks: 2 or 4, or 1 for one region
    std::int32_t CheckSize = 0;  // the bytes its check covers: the region, or the whole image
    // For a 256 KB image held in a 512 KB file (CheckSize 262144): what follows it.
    std::optional<SecondHalf> Held = std::nullopt;
};

// Raises ImageError for a file of any size but the two that the check takes.
void RequireImageSize(std::int64_t FileSize);

// The inspection steps between the read of Data (a whole file of a size the check takes) and
// the hand-over to its check, with their log lines: the start of the data, the EmuTOS refusal,
// the byte order, what a 512 KB TOS 2.x file holds, the version and the route.
ImageLayout InspectImage(std::span<const std::uint8_t> Data, LogSink& Log);

// What the inspection of ProcessImage finds for Image (a whole file), without a log line; an
// image it refuses raises the same error.
ImageLayout InspectLayout(std::span<const std::uint8_t> Image);

// A sum that the check of an image reads, and where it stands.
struct SumPlace {
    bool Wrong;                      // the stored sum is not the calculated one
    std::array<std::int64_t, 2> At;  // the file offsets of its two bytes
    bool OfOneLane;                  // it covers one byte lane, not a region of every lane
};

// Every sum that the check of Image reads, in the order of its lines, without a log line; an
// image it refuses raises the same error.
std::vector<SumPlace> FindSumPlaces(std::span<const std::uint8_t> Image);

}  // namespace quorvex
