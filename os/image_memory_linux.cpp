#include <sys/mman.h>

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

}  // namespace

void ReleaseImageMemory(std::uint8_t* Bytes, std::size_t Size) {
    munmap(Bytes, MappedLength(Size));
}

bool ImageMemoryIsHugePageAligned() {
    return true;
}

std::uint8_t* AllocateImageMemory(std::size_t Size) {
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
