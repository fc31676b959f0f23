// The image buffer from new[], for the systems without huge pages of their own here (Windows,
// the page) and for the sanitizers, which check the bounds of what new[] gives.
#include "engine/image_memory.h"

namespace quorvex {

void ImageMemoryRelease::operator()(std::uint8_t* Bytes) const {
    delete[] Bytes;
}

ImageMemory AllocateImageMemory(std::size_t Size) {
    return ImageMemory(new std::uint8_t[Size], ImageMemoryRelease{Size});
}

}  // namespace quorvex
