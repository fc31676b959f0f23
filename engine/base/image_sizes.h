// The sizes of the ROM images and chips that the program knows, each written here once.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvex {

// The two sizes that the check takes.
inline constexpr std::int32_t Size256K = 262144;
inline constexpr std::int32_t Size512K = 524288;
inline constexpr std::array<std::int32_t, 2> CheckedImageSizes{Size256K, Size512K};

// The sizes of a file of slots beyond 512 KB, a switch board's chips: 1, 2 and 4 MB.
inline constexpr std::array<std::int32_t, 3> SlotFileSizes{1048576, 2097152, 4194304};

// The ST's 192 KB ROM is six 32 KB chips in three pairs: pair k holds the image bytes 65536k
// to 65536k + 65535, its even bytes in chip hi<k> and its odd bytes in chip lo<k>.
inline constexpr std::size_t SixChipCount = 6;
inline constexpr std::int64_t SixChipSize = 32768;
inline constexpr std::int64_t SixChipPairSize = 2 * SixChipSize;
inline constexpr std::int64_t SixChipImageSize = SixChipSize * std::int64_t{SixChipCount};

// No image is larger than 512 KB: one byte more is enough to refuse a larger input.
inline constexpr std::size_t StreamedReadLimit = 512 * 1024 + 1;

// Whether the check takes an image of Size bytes; any other size is refused from the size
// alone, before a byte is read.
constexpr bool IsCheckedImageSize(std::int64_t Size) {
    return std::find(CheckedImageSizes.begin(), CheckedImageSizes.end(), Size) !=
           CheckedImageSizes.end();
}

// Whether the check reads a file of Size bytes to see whether it holds slots: 1, 2 or 4 MB.
constexpr bool IsSlotFileSize(std::int64_t Size) {
    return std::find(SlotFileSizes.begin(), SlotFileSizes.end(), Size) != SlotFileSizes.end();
}

}  // namespace quorvex
