// What a change touches: two images (or two read-backs of one chip) compared, as the runs of
// bytes that differ, the header fields and the sums that differ, and which of the image's chip
// files differ and so must be burnt again. Two read-backs of one chip that differ in single
// bits name those bits, which a weak cell or a loose contact reads either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvex {

struct DiffRun {
    std::int64_t Offset;
    std::int64_t Length;
};

// A header field that differs: "version", "date", "country" or "video", as each reads.
struct FieldChange {
    const char* Field;
    std::string Old, New;
};

struct SumChange {
    std::string Lane;  // the chip that carries it ("HI", "0"), empty for a sum over a region
    std::uint16_t Old, New;
};

// One of the chip files that a split of the images writes: how many of its bytes differ.
struct ChipChange {
    std::string Chip;    // "HI", "LO", "0" to "3", "hi0" to "lo2"
    std::int64_t Bytes;  // 0 when the chip is unchanged
};

// A bit that reads one way in the old file and the other way in the new.
struct BitChange {
    std::int64_t Offset;
    int Bit;
    bool Old;  // its value in the old file
};

struct ImageDiff {
    std::int64_t OldSize = 0, NewSize = 0;
    std::int64_t Differing = 0;  // bytes, counting those that only one file has
    std::vector<DiffRun> Runs;
    std::vector<FieldChange> Header;
    std::vector<SumChange> Sums;
    std::vector<ChipChange> Chips;  // empty when the images make no chips of one split
    // Neither file is a TOS image: two read-backs of one chip.
    bool ReadBacks = false;
    // Of read-backs whose differing bytes each differ in one bit, those bits.
    std::vector<BitChange> Bits;
    bool Same() const { return Runs.empty(); }
};

// The most bits that two read-backs are told by: more than that are no weak cells.
inline constexpr std::size_t MostBitsTold = 64;

// Old and New compared. Their chips are those that a split writes: an interleaved image's own,
// the ST's six, or ChosenLanes (2 or 4; 0 for none) of an image whose one sum covers a region.
// A chip repeated to fill a larger EPROM differs where the chip differs, so the EPROM's size
// changes nothing here.
ImageDiff DiffImages(std::span<const std::uint8_t> Old, std::span<const std::uint8_t> New,
                     std::size_t ChosenLanes);

// The log's lines of the comparison of the files named OldName and NewName.
std::vector<std::string> ImageDiffLines(const ImageDiff& Diff, const std::string& OldName,
                                        const std::string& NewName);

// The comparison in one line: "same", or "differs: " and what differs, the chips to burn again
// or the bits that read differently.
std::string ImageDiffBrief(const ImageDiff& Diff);

// The comparison as one JSON object: {"old", "new", "same", "runs" (each {"offset",
// "length"}), "header" (each {"field", "old", "new"}), "sums" (each {"lane", "old", "new"}),
// "chips" (each {"chip", "differs", "bytes"}), "bits" (each {"offset", "bit", "old", "new"})}.
std::string ImageDiffJson(const ImageDiff& Diff, const std::string& OldName,
                          const std::string& NewName);

}  // namespace quorvex
