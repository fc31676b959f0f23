/*
 * Fills buffers through repeated ReadAt calls, and reads an image into stream-allocated memory,
 * refusing a short file.
 */
#include "engine/base/image_stream.h"

#include "engine/base/errors.h"

namespace quorvex {

std::size_t ReadFullAt(ImageStream& File, std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    std::size_t Delivered = 0;
    while (Delivered < Buffer.size()) {
        const std::size_t Count =
            File.ReadAt(Offset + static_cast<std::int64_t>(Delivered), Buffer.subspan(Delivered));
        // Zero means end or failure; a count larger than the room asked for is also treated as a
        // stop, so Delivered never passes Buffer.size().
        if (Count == 0 || Count > Buffer.size() - Delivered) {
            break;
        }
        Delivered += Count;
    }
    return Delivered;
}

ImageMemory ImageStream::ReadImage(std::size_t Size) {
    ImageMemory Bytes = AllocateImage(Size);
    if (ReadFromStart(*this, {Bytes.get(), Size}) != Size) {
        throw ImageError(ShortReadText);
    }
    return Bytes;
}

}  // namespace quorvex
