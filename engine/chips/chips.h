// An image and the chips it is burnt into. Chip k of N holds the image bytes k, k + N, k + 2N,
// ... (two chips: HI takes the even bytes, LO the odd ones), always in the machine's byte
// order: a byte-swapped image has its pairs exchanged back before it is split (what the file
// holds, decided in image_content, tells which images are swapped and how many lanes their
// route checks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/image_sizes.h"
#include "engine/base/interleaving.h"
#include "engine/sums/write_plan.h"

namespace quorvex {

// The offset in the ST's 192 KB image of byte Offset of its chip Chip, in the order hi0 lo0 hi1
// lo1 hi2 lo2: pair k (hik and lok, chips 2k and 2k + 1) holds the 64 KB at k * 64 KB,
// interleaved as two chips are, hik its even bytes and lok its odd ones.
constexpr std::int64_t OffsetInSixChipImage(ChipPlace Place) {
    return static_cast<std::int64_t>(Place.Chip / 2) * SixChipPairSize +
           OffsetInImage({Place.Chip % 2, Place.Offset}, 2);
}

// The plan of one image file, made into the plans of the ChipCount chips that it is
// interleaved from: image byte i is byte i / N of chip i % N, and each run of a chip's bytes
// that change, side by side, is one region of the chip's plan.
WritePlan SplitPlanIntoChips(const FilePlan& ImagePlan, std::size_t ChipCount);

// The LaneCount chips of Image; raises ImageError unless LaneCount >= 1 and Image's size is a
// multiple of it.
std::vector<std::vector<std::uint8_t>> SplitChips(std::span<const std::uint8_t> Image,
                                                  std::size_t LaneCount);

// The image that Chips make, interleaved in their order; raises ImageError when there is no
// chip or the chips differ in size.
std::vector<std::uint8_t> JoinChips(const std::vector<std::span<const std::uint8_t>>& Chips);

// The size that every chip of a set has; raises ImageError when there is no chip or when the
// sizes differ, naming them in their order.
std::int64_t CommonChipSize(std::span<const std::int64_t> Sizes);

// The name of chip Chip (from 0) of a set of Count, as the machine and the log call it: "HI" and
// "LO" for two chips, "hi0", "lo0" to "lo2" for six (pair k's even and odd bytes), and the
// number for any other count.
std::string ChipName(std::size_t Chip, std::size_t Count);

// The names of an image's chip files: "<stem>_" and the chip's name in lower case, ".bin":
// "<stem>_hi.bin" and "<stem>_lo.bin" for two chips, "<stem>_hi0.bin" to "<stem>_lo2.bin" for
// six, "<stem>_0.bin" to "<stem>_<N-1>.bin" for any other number.
std::vector<std::string> ChipFileNames(const std::string& Stem, std::size_t Count);

// A file name (without folder) without its last extension: "tos206.img" gives "tos206". A name
// whose only dot leads it, such as ".rom", is all stem.
std::string ImageStem(const std::string& FileName);

// The six chips of Image (196608 bytes, in the machine's byte order) in the order hi0 lo0 hi1
// lo1 hi2 lo2; raises ImageError for any other size.
std::vector<std::vector<std::uint8_t>> SplitSixChips(std::span<const std::uint8_t> Image);

// The image that six chips make, given in the order hi0 lo0 hi1 lo1 hi2 lo2; raises ImageError
// unless there are six of 32768 bytes each.
std::vector<std::uint8_t> JoinSixChips(const std::vector<std::span<const std::uint8_t>>& Chips);

// The Count chips of Image as a set of Count is made: six as the ST's pairs (SplitSixChips),
// any other number interleaved (SplitChips); raises what those raise.
std::vector<std::vector<std::uint8_t>> SplitChipSet(std::span<const std::uint8_t> Image,
                                                    std::size_t Count);

// The image that Chips make in lane order (six: hi0 lo0 hi1 lo1 hi2 lo2); raises ImageError for
// chips that differ in size (RequireMachineOrder then tells whether their order is right).
std::vector<std::uint8_t> JoinChipSet(const std::vector<std::span<const std::uint8_t>>& Chips);

// The lane of each chip file when its file names (without folders) are those of one chip set,
// one name for each lane: the stem of each ends, in any letter case, as the stems of the names
// above do ("a_lo.bin", "A_HI.BIN" give 1, 0); nothing otherwise.
std::optional<std::vector<std::size_t>> LanesByName(const std::vector<std::string>& Names);

}  // namespace quorvex
