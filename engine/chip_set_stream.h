// A set of chip files seen as the one image they make, so that the checks and their repairs
// run on chip dumps as they run on an image file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/image_stream.h"

namespace quorvex {

// N open chips, in the order of their lanes: image byte i is byte i / N of chip i % N.
class ChipSetStream : public ImageStream {
  public:
    explicit ChipSetStream(std::vector<std::unique_ptr<ImageStream>> Chips);

    // N times the chips' common size; raises ImageError when their sizes differ.
    std::int64_t Size() override;
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override;
    // Writes the first byte of Bytes only, into the chip that holds it: the next byte is in
    // another chip, and a write that spanned chips could fail after some of them took their
    // bytes, leaving the caller unable to tell which ones to put back. The caller's loop
    // carries on with the rest, as after any short write.
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override;
    // Flushes every chip.
    void Flush() override;

  private:
    std::vector<std::unique_ptr<ImageStream>> Chips_;
};

}  // namespace quorvex
