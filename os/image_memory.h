// The memory of an image buffer: the bytes of one image, read whole and checked in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex {

// Size bytes (Size > 0), not zeroed; raises std::bad_alloc when there is no memory, as new[]
// does. On Linux their pages are mapped in one call before the read fills them: a fault for
// each fresh 4 KB page, 128 for a 512 KB image, costs more than the image's check on a virtual
// machine.
std::uint8_t* AllocateImageMemory(std::size_t Size);

// Gives back what AllocateImageMemory took; Size is the length it was asked for. On Linux the
// buffer of an image given back serves the next image that the same thread reads.
void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t Size);

// Whether a buffer given back serves the next image on this system.
bool ImageMemoryIsKept();

}  // namespace quorvex
