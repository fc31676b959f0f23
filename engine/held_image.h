// A 512 KB file whose version says TOS 2.x holds either an ST-Book image, whose one sum covers
// its first 256 KB, or a 256 KB TOS 2.x image that fills a 512 KB EPROM pair or cartridge:
// stored twice, or followed by fill. The bytes tell the two apart, never the size alone: a
// repair on the wrong reading would write the ST-Book sum over the real image's lane sums.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvex {

// What follows a 256 KB image held in the first half of a 512 KB file.
enum class SecondHalf {
    Copy,   // the same image again (its sum block may differ)
    Fill,   // one byte, 00 or FF, throughout
    Other,  // anything else
};

// What follows the 256 KB image that File (524288 bytes of major version 2, in its own byte
// order) holds, or nothing when it is an ST-Book image. Two right lane sums in the first half
// (which an ST-Book image carries by accident once in 2^32), or a second half that repeats the
// first, show a 256 KB image. Else a right ST-Book sum, or a second half of data, shows
// ST-Book. A first half whose sums of both kinds are wrong, followed by fill, is either, and
// raises ImageError: nothing is written on a guess.
std::optional<SecondHalf> FindHeldImage(std::span<const std::uint8_t> File, bool Swapped);

// The log line that says what the file holds: "The file holds a 256 KB image twice." and so on.
std::string HeldImageLine(SecondHalf Rest);

// Where the copies of the held image start in the file: 0, and 262144 for a copy.
inline constexpr std::int64_t SecondCopyOffset = 262144;

}  // namespace quorvex
