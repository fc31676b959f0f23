// The card of a split: for each chip file, where it goes. The machines its TOS is for, the
// chip's place on the bus, the parts it fits and, for a word-wide part, its byte order. Board
// numbers of the sockets, which differ between boards and their sources, are never named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/chips/word_chips.h"

namespace quorvex {

// The machines that a TOS of Version is for ("STE", "Mega STE"), and a note where one takes it
// only with more ("an ST or Mega ST only with an adapter that decodes 0xE00000"); none for a
// version that is not known. StBook: the image is the ST-Book's.
struct Machines {
    std::vector<std::string> Names;
    std::string Note;
};
Machines MachinesOf(std::uint16_t Version, bool StBook);

// "the STE and Mega STE", "the Falcon".
std::string MachinesText(const Machines& For);

struct CardEntry {
    std::string File;                // the chip file's path, as the split writes it
    std::int64_t Size;               // the chip's bytes in it, filled to its part
    std::vector<std::size_t> Lanes;  // the image's byte lanes it holds
    std::string DataLines;           // "D15-D8", "D31-D24", "D15-D0"
    std::string Place;               // "chip HI, the even bytes"
    std::optional<WordOrder> Order;  // of a word-wide part
    std::vector<std::string> Fits;   // the parts of its size: "27C010"
};

// The place of chip K of Count byte-wide chips, its file, size and fits left to fill in.
CardEntry ByteChipEntry(std::size_t K, std::size_t Count);

// The card's lines: a head with the machines, then a line for each chip file.
std::vector<std::string> CardLines(const std::vector<CardEntry>& Card, const Machines& For);

// One entry as JSON: {"file", "size", "lanes", "data_lines", "byte_order", "fits"}.
std::string CardEntryJson(const CardEntry& Entry);

}  // namespace quorvex
