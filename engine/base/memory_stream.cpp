/*
 * Serves reads and writes of an in-memory image by offset, tallying write calls and bytes written.
 */
#include "engine/base/memory_stream.h"

#include <algorithm>

namespace quorvex {

std::size_t MemoryStream::ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    const auto Start = static_cast<std::size_t>(Offset);
    // A negative offset, or one at or past the end, reads as end of file and returns 0.
    if (Offset < 0 || Start >= Bytes_.size()) {
        return 0;
    }
    const std::size_t Count = std::min(Buffer.size(), Bytes_.size() - Start);
    std::copy_n(Bytes_.begin() + static_cast<std::ptrdiff_t>(Start), Count, Buffer.begin());
    return Count;
}

// Grows the file when written past its end, as a real file would.
std::size_t MemoryStream::WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) {
    // The tally is taken before the copy, so a zero-length write still counts as one call.
    ++WriteCount_;
    BytesWritten_ += Bytes.size();
    const auto Start = static_cast<std::size_t>(Offset);
    // Writing 2 bytes at offset 10 into 4 bytes resizes the image to 12 and zero-fills bytes 4 to
    // 9.
    if (Start + Bytes.size() > Bytes_.size()) {
        Bytes_.resize(Start + Bytes.size());
    }
    std::copy(Bytes.begin(), Bytes.end(), Bytes_.begin() + static_cast<std::ptrdiff_t>(Start));
    return Bytes.size();
}

}  // namespace quorvex
