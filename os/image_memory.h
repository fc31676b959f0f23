// The memory of an image buffer: the bytes of one image, read whole and checked in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex {

// Size bytes (Size > 0), not zeroed; raises std::bad_alloc when there is no memory, as new[]
// does. On Linux they lie in one huge page, aligned to it, where the system grants one: each
// fresh 4 KB page costs a fault when the read fills it and, on a virtual machine, another when
// the program first reads it, and for the 128 pages of a 512 KB image that came to more than
// its check.
std::uint8_t* AllocateImageMemory(std::size_t Size);

// Gives back what AllocateImageMemory took; Size is the length it was asked for. On Linux the
// last huge page given back serves the next image of a batch.
void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t Size);

// Whether AllocateImageMemory aligns to huge pages on this system.
bool ImageMemoryIsHugePageAligned();

}  // namespace quorvex
