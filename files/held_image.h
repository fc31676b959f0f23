// An image file read at once for an inspection and closed: its bytes held in memory of their
// own, so that a batch holds a file's descriptor and locks only while it reads, never while it
// checks, and the check takes the bytes as read without copying them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/image_sizes.h"
#include "engine/base/image_stream.h"
#include "engine/check/refusal_hint.h"

namespace quorvex {

// What an inspection reads of a file: all of it up to the largest image, which holds every read
// that the check and the report make (a file of slots' size is read whole; any other larger
// file is refused from its size, or told from its start).
inline constexpr std::size_t InspectedLength = StreamedReadLimit - 1;

class HeldImage final : public ImageStream {
  public:
    // Held of the file's Size bytes from its start, in Bytes.
    HeldImage(ImageMemory Bytes, std::size_t Held, std::int64_t Size);

    std::int64_t Size() override { return Size_; }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override;
    // An inspection writes nothing.
    std::size_t WriteAt(std::int64_t, std::span<const std::uint8_t>) override { return 0; }
    void Flush() override {}
    // The held bytes themselves, once; afterwards the stream holds only the file's start (what
    // tells a refused file's kind).
    ImageMemory ReadImage(std::size_t Size) override;

  private:
    ImageMemory Bytes_;
    std::size_t Held_;
    std::int64_t Size_;
    std::array<std::uint8_t, RefusalStartSize> Start_{};
    std::size_t StartHeld_;
};

// File's bytes as an inspection reads them, up to InspectedLength, read into the file's own
// image memory; File may be closed once this returns.
std::unique_ptr<ImageStream> HoldForInspection(ImageStream& File);

}  // namespace quorvex
