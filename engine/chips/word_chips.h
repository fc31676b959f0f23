// Word-wide parts: a 16-bit EPROM or flash holds two byte lanes as words, the whole image of a
// 16-bit machine, or half the TT's 32-bit bus (lanes 0 and 1 on D31-D16, lanes 2 and 3 on
// D15-D0). Programmers map a file's bytes onto the words in one of two orders, and which one a
// programmer takes is its setting: the order is said, never guessed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

enum class WordOrder {
    HighLow,  // Motorola style: each word's even byte first, on D15-D8, as the 68000 reads it
    LowHigh,  // Intel style: the even byte on D7-D0, the default of several programmers
};

// "high-low", "low-high": the words of --byte-order.
const char* WordOrderWord(WordOrder Order);

// "High-Low", "Low-High": as programmers name them.
const char* WordOrderName(WordOrder Order);

// The order that Word names, in any letter case, or nothing.
std::optional<WordOrder> ParseWordOrder(std::string_view Word);

// Why a word-wide part needs the order said, and how to tell which the programmer takes.
std::string WordOrderNeededText();

// A word-wide chip file's content and its place on the bus.
struct WordChip {
    std::vector<std::uint8_t> Bytes;  // the chip's words, in the file's byte order
    std::vector<std::size_t> Lanes;   // the image's byte lanes it holds: {0, 1} or {2, 3}
    const char* DataLines;            // "D15-D0", or on the TT "D31-D16" and "D15-D0"
};

// The word-wide chips of an image whose byte-wide chips, in the machine's byte order and in lane
// order, are ByteChips: two (HI, LO) or the ST's six (hi0 ... lo2) make one chip of the whole
// image, four (the TT's) make two, each chip's words in Order.
std::vector<WordChip> WordWideChips(const std::vector<std::vector<std::uint8_t>>& ByteChips,
                                    WordOrder Order);

// The name of a word-wide chip file: "<stem>_d15-d0.bin".
std::string WordChipFileName(const std::string& Stem, const char* DataLines);

// Chip, a word-wide chip, made to fill a part of PartSize bytes: repeated where its size divides
// the part's, else followed by fill (FF). Raises ImageError for a part smaller than the chip.
std::vector<std::uint8_t> FilledToPart(std::span<const std::uint8_t> Chip, std::int64_t PartSize);

// How FilledToPart fills the part, for a line: "for a 27C4096: the 512 KB chip once", "for a
// 27C4096: the 192 KB chip, then fill (FF)".
std::string PartFillText(std::int64_t ChipSize, std::int64_t PartSize, const std::string& Part);

}  // namespace quorvex
