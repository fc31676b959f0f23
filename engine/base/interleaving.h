// Where a byte of an image interleaved from N byte lanes stands: lane k of N holds the image
// bytes k, k + N, k + 2N, ... . The lanes whose sums the CRC's passes take side by side and the
// chips that an image is burnt into (two chips: HI the even bytes, LO the odd ones) are the same
// lanes, so the self-test of the passes and the split of an image place their bytes by this one
// map.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex {

// Where a byte of an image interleaved from ChipCount chips stands: byte Offset of chip Chip.
struct ChipPlace {
    std::size_t Chip;
    std::int64_t Offset;
};

// The place of image byte ImageOffset (0 or more) in its chips: byte i is byte i / N of chip
// i % N.
constexpr ChipPlace PlaceInChips(std::int64_t ImageOffset, std::size_t ChipCount) {
    const auto N = static_cast<std::int64_t>(ChipCount);
    return {static_cast<std::size_t>(ImageOffset % N), ImageOffset / N};
}

// The image offset of byte Offset of chip Chip of ChipCount, the reverse of PlaceInChips.
constexpr std::int64_t OffsetInImage(ChipPlace Place, std::size_t ChipCount) {
    return Place.Offset * static_cast<std::int64_t>(ChipCount) +
           static_cast<std::int64_t>(Place.Chip);
}

}  // namespace quorvex
