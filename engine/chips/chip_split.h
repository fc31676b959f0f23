// An image into the chip files it is burnt into, named and filled as the command line's
// --split writes them and the page offers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/image/image_content.h"
#include "engine/image/unsummed.h"

namespace quorvex {

struct ChipFiles {
    bool Swapped;                    // the image's byte pairs were exchanged back first
    std::vector<std::string> Names;  // file names without a folder, in lane order
    std::vector<std::vector<std::uint8_t>> Contents;  // one for each name
};

// The chip counts Image (a whole file) splits into: its route's own for an interleaved image,
// the chips of its machine for an image without a sum, 2 or 4 for one whose sum covers one
// region. Raises the check's error for an image that it refuses, and for a file that holds two
// images. As settles a file whose bytes leave two readings.
std::vector<std::size_t> ChipCountChoices(std::span<const std::uint8_t> Image,
                                          Reading As = Reading::FromBytes);

// The same counts for Image from the decision that its check or report made, Content, with no
// second pass over its bytes.
std::vector<std::size_t> ChipCountChoices(std::span<const std::uint8_t> Image,
                                          const ImageContent& Content);

// The chip files of one of those counts, named but not made: what a face offers before anyone
// asks for the chips' bytes.
struct ChipFileChoice {
    std::size_t ChipSize;            // the bytes of each chip
    std::vector<std::string> Names;  // as SplitIntoChipFiles names them, in lane order
};

// One choice for each count of ChipCountChoices, from one decision of what Image holds.
std::vector<ChipFileChoice> ChipFileChoices(std::span<const std::uint8_t> Image,
                                            const std::string& Stem,
                                            Reading As = Reading::FromBytes);

// The same choices for Image (a whole file, its sums as decided or since repaired) from the
// decision that its check made, Content, with no second pass over its bytes.
std::vector<ChipFileChoice> ChipFileChoices(std::span<const std::uint8_t> Image,
                                            const ImageContent& Content, const std::string& Stem);

// The chip files of Image under names made of Stem, always in the machine's byte order.
// ChosenLanes (2 or 4, 0 for none) sets the number of chips of an image whose route checks
// one region; any other image has its own number, which ChosenLanes may only name. Raises
// ImageError when the count is not one the image splits into.
ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const std::string& Stem,
                             std::size_t ChosenLanes, Reading As = Reading::FromBytes);

// The same for a summed image (Image, unchanged since its check) from the decision that its
// check made, Content, with no second pass over its bytes.
ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const ImageContent& Content,
                             const std::string& Stem, std::size_t ChosenLanes);

// The same for an image without a sum, NoSum as its bytes showed it, into the chips of its
// machine, whose number ChosenLanes may only name.
ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const UnsummedImage& NoSum,
                             const std::string& Stem, std::size_t ChosenLanes);

}  // namespace quorvex
