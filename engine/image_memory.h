// The memory of an image buffer: the bytes of one image, read whole and checked in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvex {

// Gives back what AllocateImageMemory took; Size is the length it was asked for.
struct ImageMemoryRelease {
    std::size_t Size;
    void operator()(std::uint8_t* Bytes) const;
};

using ImageMemory = std::unique_ptr<std::uint8_t[], ImageMemoryRelease>;

// Size bytes (Size > 0), not zeroed; raises std::bad_alloc when there is no memory, as new[]
// does. On Linux they lie in one huge page where the system grants one: each fresh 4 KB page
// costs a fault when the read fills it and, on a virtual machine, another when the program
// first reads it, and for the 128 pages of a 512 KB image that came to more than its check.
ImageMemory AllocateImageMemory(std::size_t Size);

}  // namespace quorvex
