#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

#include "os/image_memory.h"

namespace quorvex {

namespace {

constexpr std::size_t PageSize = 4096;
constexpr std::size_t LargestImage = std::size_t{512} << 10;

// Every image's buffer spans the largest image, so that any buffer given back serves any image.
std::size_t MappedLength(std::size_t Size) {
    return Size <= LargestImage ? LargestImage : (Size + PageSize - 1) / PageSize * PageSize;
}

void* Map(void* At, std::size_t Length, int Flags) {
    void* const Bytes =
        mmap(At, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | Flags, -1, 0);
    if (Bytes == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return Bytes;
}

// The buffer of the last image that a thread gave back, kept for its next: the images of a
// batch are read one after the other into the same pages, which the system maps and zeroes
// once for each thread of the run, not once per file. It goes with its thread.
class KeptBuffer {
  public:
    KeptBuffer() = default;
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;
    ~KeptBuffer() {
        if (Bytes_ != nullptr) {
            munmap(Bytes_, LargestImage);
        }
    }
    std::uint8_t* Take() { return std::exchange(Bytes_, nullptr); }
    bool Keep(std::uint8_t* Bytes) {
        if (Bytes_ != nullptr) {
            return false;
        }
        Bytes_ = Bytes;
        return true;
    }

  private:
    std::uint8_t* Bytes_ = nullptr;
};

thread_local KeptBuffer ThreadsBuffer;

}  // namespace

void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t Size) {
    if (Size <= LargestImage && ThreadsBuffer.Keep(Bytes)) {
        return;
    }
    munmap(Bytes, MappedLength(Size));
}

bool ImageMemoryIsKept() {
    return true;
}

std::uint8_t* AllocateImageMemory(std::size_t Size) {
    if (Size <= LargestImage) {
        if (std::uint8_t* const Kept = ThreadsBuffer.Take()) {
            return Kept;
        }
    }
    // The pages that the image fills are faulted in by one call, where the read would take a
    // fault for each of them (128 for a 512 KB image), which a virtual machine makes dear; a
    // huge page would cost the zeroing of its 2 MB instead.
    void* const Bytes = Map(nullptr, MappedLength(Size), 0);
    const std::size_t Used = (Size + PageSize - 1) / PageSize * PageSize;
    Map(Bytes, Used, MAP_FIXED | MAP_POPULATE);
    return static_cast<std::uint8_t*>(Bytes);
}

}  // namespace quorvex
