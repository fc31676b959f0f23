// The EPROMs that chips are burnt into. A chip smaller than its EPROM is burnt repeated to
// fill it, so that the upper address lines, which the machine's socket leaves to float or
// ties either way, read the chip's bytes whichever level they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// The names of the EPROM sizes that a split takes: a size ("128K") or an EPROM's type
// ("27C010").
std::vector<std::string> EpromSizeNames();

// Those names as a list: "128K, 256K, ... or 27C080".
std::string AcceptedEpromSizes();

// A part that chip files are burnt into: its name, its size in bytes and whether it is
// word-wide, holding 16-bit words on D15-D0, as the 27C4096 or a 29F400 in word mode are.
struct EpromPart {
    std::string_view Name;
    std::int64_t Size;
    bool WordWide;
};

// The size in bytes of an EPROM named by Text (one of EpromSizeNames, in any letter case),
// or nothing.
std::optional<std::int64_t> ParseEpromSize(std::string_view Text);

// The part named by Text (one of EpromSizeNames, in any letter case), or nothing.
std::optional<EpromPart> ParseEpromPart(std::string_view Text);

// The types of the parts, word-wide or byte-wide, that hold Size bytes: {"27C4096", "27C400",
// "29F400"}, {"27C010"}; empty where no such part is known.
std::vector<std::string> PartsThatFit(std::int64_t Size, bool WordWide);

// The usual type of an EPROM of Size bytes ("27C020" for 262144), or nullptr for a size that no
// byte-wide EPROM has.
const char* EpromTypeOf(std::int64_t Size);

// "128 KB", "1 MB", or the number of bytes for a size that is no whole number of KB.
std::string SizeText(std::int64_t Size);

// "once", "twice", "four times", "8 times".
std::string TimesText(std::size_t Repeats);

// Chip repeated to fill an EPROM of EpromSize bytes. Raises ImageError when the EPROM is
// smaller than the chip, or holds no whole number of its copies.
std::vector<std::uint8_t> RepeatedToFill(std::span<const std::uint8_t> Chip,
                                         std::int64_t EpromSize);

// How a chip of ChipSize bytes fills an EPROM Repeats times its size: "for a 27C020: the
// 128 KB chip twice".
std::string EpromFillText(std::int64_t ChipSize, std::size_t Repeats, const char* Thing = "chip");

// The same, of a read-back or a chip file: "burnt for a 27C020: the 128 KB chip twice". Thing is
// what is repeated: "chip", or "image" for a whole read-back.
std::string BurntRepeatedText(std::int64_t ChipSize, std::size_t Repeats,
                              const char* Thing = "chip");

// How a chip of ChipSize bytes followed by fill bytes fills an EPROM of EpromSize bytes:
// "burnt for a 27C020: the 128 KB chip, then fill (FF)".
std::string BurntWithFillText(std::int64_t ChipSize, std::int64_t EpromSize, std::uint8_t Fill,
                              const char* Thing = "chip");

// The first offset at or after Period where Bytes differs from its first Period bytes
// repeated, or nothing when it is those bytes repeated throughout.
std::optional<std::size_t> FirstRepeatDifference(std::span<const std::uint8_t> Bytes,
                                                 std::size_t Period);

}  // namespace quorvex
