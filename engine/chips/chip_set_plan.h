// How files given together are checked: as one chip set, or each as an image. The page plans
// its drops and choices with it; the join of a set and the lines of a set without a sum are the
// command line's too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"

namespace quorvex {

// The sizes of what Count files together make that are worth reading: an image that the check
// takes, or for six chips the ST's 192 KB ROM, which carries no sum but has an identity.
bool IsReadableSetSize(std::int64_t Size, std::size_t Count);

// Whether each file given together starts as a TOS image does (60 2E, or 2E 60 swapped), as far
// as its first bytes were read: nothing for a file whose first bytes are not known.
using ImageStarts = std::vector<std::optional<bool>>;

// Whether files of these names (without folders) and sizes, given together, are one chip set:
// two, four or six of one size that together make an image (as they are, or as the smaller chip
// that each repeats to fill a larger EPROM), named as chips are, of a size that no image has, or
// none of them starting as an image does (Starts, where it tells every file): names are only a
// hint, as the command line's --chips takes any names.
bool IsChipSet(const std::vector<std::string>& Names, const std::vector<std::int64_t>& Sizes,
               const ImageStarts& Starts = {});

// One check of a plan: an image (one index), a chip set (its indices in lane order, by their
// names' ends, or as given), or a verify (the image's index, then its chips' in lane order),
// and whether what it makes is of a size worth reading.
struct PlannedCheck {
    std::vector<std::size_t> Files;
    bool Read;
    bool Verify = false;
    // For a chip set or a verify, the line that says how the files were taken: "Taken as the
    // chips of one image, in the order given (their names tell no chip): a.bin as HI, b.bin as
    // LO."
    std::string Taken = {};
};

// How the files given together, Names and Sizes in their order, are checked. An image given
// with 2, 4 or 6 chip files of one size that together have its size (or, named as chips are,
// 2, 4 or 8 times it, as larger EPROMs hold them, or half of it, as the chips of a 256 KB image
// that a 512 KB file holds) is the image those chips were burnt from: they are verified
// against it; so is one that starts as an image with chips that do not, whatever their names
// (Starts as for IsChipSet). Chips are in lane order by their names where these tell it, else in
// the order given.
std::vector<PlannedCheck> PlanChecks(const std::vector<std::string>& Names,
                                     const std::vector<std::int64_t>& Sizes,
                                     const ImageStarts& Starts = {});

// Whether Count chips of ChipSize bytes make an image worth reading, as they are or as the
// smaller chip that each repeats to fill a larger EPROM.
bool MakesReadableSet(std::int64_t ChipSize, std::size_t Count);

// Chip files that each hold a smaller chip repeated, as a split for a larger EPROM writes them.
struct ChipRepeats {
    std::int64_t ChipSize;  // the bytes of the chip that each file repeats
    std::size_t Repeats;    // 2, 4 or 8
};

// The repeats of Chips (files of one size, named Names, in lane order) when each holds its
// first bytes repeated and the chips of those bytes make an image worth reading; nothing when
// they are read as they are. Raises ImageError, naming the file and the first offset where its
// copies differ, when the files' size makes no image but a chip repeated in them would.
std::optional<ChipRepeats> FindChipRepeats(const std::vector<std::span<const std::uint8_t>>& Chips,
                                           const std::vector<std::string>& Names);

// "Each chip file is burnt for a 27C020: the 128 KB chip twice; it is read as that chip."
std::string ChipRepeatsLine(const ChipRepeats& Repeats);

// Chips as the chips they repeat, when they repeat one; else as they are.
std::vector<std::span<const std::uint8_t>> RepeatedChipsRead(
    const std::vector<std::span<const std::uint8_t>>& Chips,
    const std::optional<ChipRepeats>& Repeats);

// The image that Chips (named Names, in lane order) make, read as the chips they repeat when
// they repeat one, which a line logged says; raises what JoinChipSet and FindChipRepeats raise.
std::vector<std::uint8_t> JoinRepeatedChipSet(
    const std::vector<std::span<const std::uint8_t>>& Chips, const std::vector<std::string>& Names,
    LogSink& Log);

// For an image that carries no sum (TOS 1.x), the lines that stand for its check, logged as
// Name, and true; false, and no line, for any other.
bool LogImageWithoutSum(std::span<const std::uint8_t> Image, const std::string& Name, LogSink& Log);

// Image, the bytes that chips make, checked read-only and logged as Name: with the lines of an
// image that carries no sum (TOS 1.x, found NoSum), or as an image is checked.
CheckOutcome CheckImageOfChips(const std::vector<std::uint8_t>& Image, const std::string& Name,
                               LogSink& Log);

// Logs "<Subject> the published <release> image." when Image (in the machine's byte order) is a
// published release's.
void LogPublishedImage(std::span<const std::uint8_t> Image, const std::string& Subject,
                       LogSink& Log);

}  // namespace quorvex
