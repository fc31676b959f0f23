// Synthetic TOS images of every layout, with their sums set right or wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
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

// The OS header's fields after the version, in the machine's order: os_beg, os_date (BCD
// MMDDYYYY) and os_conf (bit 0 PAL, bits 1 to 7 the country).
struct HeaderFields {
    std::uint32_t Base = 0xE00000;
    std::uint32_t Date = 0x11141991;
    std::uint16_t Conf = 0x0003;
};

struct ImageSpec {
    Layout Kind = Layout::Tos4;
    std::uint8_t Minor = 4;
    bool Swapped = false;
    // One bit per sum (lane k is bit k; the whole-image sum is bit 0): set bits get a wrong sum.
    unsigned WrongSums = 0;
    // Written into the header before the sums are set; the pseudo-random bytes stay otherwise.
    std::optional<HeaderFields> Header = std::nullopt;
    // Another pseudo-random content behind the header for each seed; 0 keeps the usual one.
    std::uint32_t Seed = 0;
};

// Pseudo-random content behind a 60 2E major minor header, sums in place, then byte-swapped
// when asked. The major version follows from the layout.
Bytes MakeImage(const ImageSpec& Spec);

// Pseudo-random bytes with a given start, for images that are refused before any check.
Bytes MakeRaw(std::size_t Size, std::initializer_list<std::uint8_t> Start);

void SwapPairs(Bytes& Image);

// Image with the EmuTOS marker, "ETOS" at bytes 44 to 47 as stored.
Bytes WithEmuTosMarker(Bytes Image);

// Writes Fields into the OS header of Image, which is in normal byte order.
void WriteHeader(Bytes& Image, const HeaderFields& Fields);

// Offsets at which two images differ.
std::vector<std::size_t> DiffOffsets(const Bytes& Before, const Bytes& After);

}  // namespace quorvex::test
