// A set of chip files seen as the one image they make, so that the checks and their repairs
// run on chip dumps as they run on an image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/image_stream.h"
#include "engine/image/image_content.h"

namespace quorvex {

// N open chips, in the order of their lanes: image byte i is byte i / N of chip i % N. The set
// is read as one image and written chip by chip: the image's plan made into the chips' plans
// puts each chip's bytes of a region into that chip in one write, where a write through the
// image would put a sum's two bytes, which stand N bytes apart in it, into two.
class ChipSetStream : public ImageStream {
  public:
    explicit ChipSetStream(std::vector<std::unique_ptr<ImageStream>> Chips);

    // N times the chips' common size; raises ImageError when their sizes differ.
    std::int64_t Size() override;
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override;
    // Takes nothing: the chips are written one by one (Chips()).
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override;
    void Flush() override {}
    // The chips, in the order of their lanes: a repair's plan goes into them one by one.
    std::vector<ImageStream*> Chips() const;

  private:
    std::vector<std::unique_ptr<ImageStream>> Chips_;
};

// Raises ImageError unless Image, the bytes that ChipCount chips make in the order they were
// given, is in the machine's byte order (it starts with 60 2E): the message names the order
// expected (HI, then LO; chip 0 first) and, when the chips with each pair exchanged make an
// image whose sums are right, says that they seem to be given in reverse. Chips are always in the
// machine's order, so a byte-swapped set is a set given in the wrong order.
void RequireMachineOrder(std::span<const std::uint8_t> Image, std::size_t ChipCount);

// The chip (0 to ChipCount - 1) that holds image byte Offset: lane k is chip k.
std::size_t ChipHoldingByte(std::int64_t Offset, std::size_t ChipCount);

// What the wrong sums of the image that ChipCount chips make say of the chips.
struct ChipBlame {
    // The chips, in their order, that hold a wrong lane sum: a lane's sum covers that lane
    // alone, so its chip is the one whose bytes do not fit.
    std::vector<std::size_t> Chips;
    // A wrong sum covers a region of every chip, so it cannot tell which chip is bad.
    bool SumOverEveryChip = false;
};

// Found from where the sums of the image that the chips make stand.
ChipBlame BlameChips(const ImageContent& Content, std::size_t ChipCount);

// The line that stands for the chips' names when SumOverEveryChip; a face follows it with the
// way it compares chips with their image.
inline constexpr const char* SumOverEveryChipLine =
    "The wrong sum covers every chip, so it cannot tell which chip is bad.";

}  // namespace quorvex
