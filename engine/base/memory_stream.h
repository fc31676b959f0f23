// An image file held in memory, for callers that already have the bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/image_stream.h"

namespace quorvex {

class MemoryStream : public ImageStream {
  public:
    explicit MemoryStream(std::vector<std::uint8_t> Bytes) : Bytes_(std::move(Bytes)) {}

    const std::vector<std::uint8_t>& Content() const { return Bytes_; }
    int WriteCount() const { return WriteCount_; }
    std::size_t BytesWritten() const { return BytesWritten_; }

    std::int64_t Size() override { return static_cast<std::int64_t>(Bytes_.size()); }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override;
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override;
    void Flush() override {}

  private:
    std::vector<std::uint8_t> Bytes_;
    int WriteCount_ = 0;
    std::size_t BytesWritten_ = 0;
};

// An input read to its end or up to a limit (a pipe, a terminal): Cut when more followed, so that
// its size is not known.
class ReadInput final : public MemoryStream {
  public:
    ReadInput(std::vector<std::uint8_t> Bytes, bool Cut)
        : MemoryStream(std::move(Bytes)), Cut_(Cut) {}
    bool CutShort() const override { return Cut_; }

  private:
    bool Cut_;
};

}  // namespace quorvex
