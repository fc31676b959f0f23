// The open image file as the checks see it. The OS layer implements it for real files;
// MemoryStream and the tests' fault-injecting streams implement it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvex {

// Anything that takes written bytes: an image file, a log file.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // One write at the current position; returns how many bytes it took, 0 when it made no
    // progress. Throws StreamWriteError when the system names the cause of a failure.
    virtual std::size_t Write(std::span<const std::uint8_t> Bytes) = 0;
};

class ImageStream : public ByteSink {
  public:
    virtual std::int64_t Size() = 0;
    // One read from the current position; returns how many bytes it delivered.
    virtual std::size_t Read(std::span<std::uint8_t> Buffer) = 0;
    virtual void SeekToStart() = 0;
    // Puts every written byte on stable storage, or throws StreamWriteError.
    virtual void Flush() = 0;
};

// Writes all of Bytes, continuing after short writes; a write without progress is an error.
void WriteBuffer(ByteSink& Sink, std::span<const std::uint8_t> Bytes);

// The bytes of a text as they stand.
inline std::span<const std::uint8_t> AsBytes(std::string_view Text) {
    return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

}  // namespace quorvex
