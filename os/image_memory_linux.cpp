#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "os/image_memory.h"

namespace quorvex {

namespace {

// The huge page of x86-64 and of arm64 with 4 KB pages.
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t Size) {
    return (Size + HugePageSize - 1) / HugePageSize * HugePageSize;
}

// The buffer of one huge page last given back, kept for the next image: the images of a batch
// are read one after the other into the same page, so the system maps and zeroes its 2 MB once
// for the run, not once per file.
std::atomic<std::uint8_t*> KeptBuffer{nullptr};

}  // namespace

void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t Size) {
    std::uint8_t* None = nullptr;
    if (MappedLength(Size) == HugePageSize && KeptBuffer.compare_exchange_strong(None, Bytes)) {
        return;
    }
    munmap(Bytes, MappedLength(Size));
}

bool ImageMemoryIsHugePageAligned() {
    return true;
}

std::uint8_t* AllocateImageMemory(std::size_t Size) {
    if (MappedLength(Size) == HugePageSize) {
        if (std::uint8_t* const Kept = KeptBuffer.exchange(nullptr)) {
            return Kept;
        }
    }
    // One huge page more than needed, so that an aligned run fits; the rest goes back at once.
    const std::size_t Length = MappedLength(Size);
    void* const Reserved = mmap(nullptr, Length + HugePageSize, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Reserved == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto Start = reinterpret_cast<std::uintptr_t>(Reserved);
    const std::uintptr_t Aligned = (Start + HugePageSize - 1) / HugePageSize * HugePageSize;
    if (Aligned != Start) {
        munmap(Reserved, Aligned - Start);
    }
    munmap(reinterpret_cast<void*>(Aligned + Length), Start + HugePageSize - Aligned);
    // A system without transparent huge pages refuses the advice and keeps 4 KB pages: the
    // buffer then costs what new[] would have, so the refusal is no error.
    madvise(reinterpret_cast<void*>(Aligned), Length, MADV_HUGEPAGE);
    return reinterpret_cast<std::uint8_t*>(Aligned);
}

}  // namespace quorvex
