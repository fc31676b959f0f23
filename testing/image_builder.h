// Synthetic TOS images of every layout, with their sums set right or wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace quorvex::test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t Size256K = 262144;
constexpr std::int32_t Size512K = 524288;

enum class Layout {
    Tos4,      // 512 KB, one sum over the whole image
    StBook,    // 512 KB, one sum over the first 256 KB
    TwoLane,   // 256 KB, two interleaved lanes
    FourLane,  // 512 KB, four interleaved lanes
};

struct ImageSpec {
    Layout Kind = Layout::Tos4;
    std::uint8_t Minor = 4;
    bool Swapped = false;
    // One bit per sum (lane k is bit k; the whole-image sum is bit 0): set bits get a wrong sum.
    unsigned WrongSums = 0;
};

// Pseudo-random content behind a 60 2E major minor header, sums in place, then byte-swapped
// when asked. The major version follows from the layout.
Bytes MakeImage(const ImageSpec& Spec);

// Pseudo-random bytes with a given start, for images that are refused before any check.
Bytes MakeRaw(std::size_t Size, std::initializer_list<std::uint8_t> Start);

void SwapPairs(Bytes& Image);

// Offsets at which two images differ.
std::vector<std::size_t> DiffOffsets(const Bytes& Before, const Bytes& After);

}  // namespace quorvex::test
