#include "core/memory_stream.h"

#include <algorithm>

namespace quorvex {

std::size_t MemoryStream::Read(std::span<std::uint8_t> Buffer) {
    const std::size_t Count = std::min(Buffer.size(), Bytes_.size() - Position_);
    std::copy_n(Bytes_.begin() + static_cast<std::ptrdiff_t>(Position_), Count, Buffer.begin());
    Position_ += Count;
    return Count;
}

// Grows the file when written past its end, as a real file would.
std::size_t MemoryStream::Write(std::span<const std::uint8_t> Bytes) {
    ++WriteCount_;
    if (Position_ + Bytes.size() > Bytes_.size()) {
        Bytes_.resize(Position_ + Bytes.size());
    }
    std::copy(Bytes.begin(), Bytes.end(), Bytes_.begin() + static_cast<std::ptrdiff_t>(Position_));
    Position_ += Bytes.size();
    return Bytes.size();
}

}  // namespace quorvex
