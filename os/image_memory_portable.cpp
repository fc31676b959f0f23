// The image buffer from new[], for the systems without a mapping of their own here (Windows)
// and for the sanitizers, which check the bounds of what new[] gives.
#include "os/image_memory.h"

namespace quorvex {

std::uint8_t* AllocateImageMemory(std::size_t Size) {
    return new std::uint8_t[Size];
}

void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t) {
    delete[] Bytes;
}

bool ImageMemoryIsKept() {
    return false;
}

}  // namespace quorvex
