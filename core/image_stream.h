// The open image file as the checks see it. The OS layer implements it for real files;
// MemoryStream and the tests' fault-injecting streams implement it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvex {

class ImageStream {
  public:
    virtual ~ImageStream() = default;

    virtual std::int64_t Size() = 0;
    // One read from the current position; returns how many bytes it delivered.
    virtual std::size_t Read(std::span<std::uint8_t> Buffer) = 0;
    virtual void SeekToStart() = 0;
    // One write at the current position; returns how many bytes it took, 0 when it made no
    // progress. Throws StreamWriteError when the system names the cause of a failure.
    virtual std::size_t Write(std::span<const std::uint8_t> Bytes) = 0;
    // Puts every written byte on stable storage, or throws StreamWriteError.
    virtual void Flush() = 0;
};

// Writes all of Bytes, continuing after short writes; a write without progress is an error.
void WriteBuffer(ImageStream& Stream, std::span<const std::uint8_t> Bytes);

}  // namespace quorvex
