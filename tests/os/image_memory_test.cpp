#include "os/image_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorvex {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

// Every byte of each buffer is its own until it is given back, the two image sizes and sizes on
// either side of a huge page included; a second buffer taken meanwhile shares none of them.
// Where the system has huge pages, each buffer starts on one: plain new[] would not.
TEST(ImageMemory, EveryByteIsTheBuffersOwnUntilReleasedAndStartsOnAHugePage) {
    for (const std::size_t Size :
         {std::size_t{1}, std::size_t{262144}, std::size_t{524288}, HugePage - 1, HugePage + 1}) {
        std::uint8_t* const First = AllocateImageMemory(Size);
        std::fill_n(First, Size, std::uint8_t{0xA5});
        {
            std::uint8_t* const Second = AllocateImageMemory(Size);
            std::fill_n(Second, Size, std::uint8_t{0x5A});
            EXPECT_EQ(std::count(Second, Second + Size, 0x5A), static_cast<std::ptrdiff_t>(Size));
            if (ImageMemoryIsHugePageAligned()) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Second) % HugePage, 0u) << Size;
            }
            ReleaseImageMemory(Second, Size);
        }
        EXPECT_EQ(std::count(First, First + Size, 0xA5), static_cast<std::ptrdiff_t>(Size)) << Size;
        ReleaseImageMemory(First, Size);
    }
}

// The images of a batch are read into one huge page, mapped once: a buffer given back serves
// the next image.
TEST(ImageMemory, ABufferGivenBackServesTheNextImage) {
    if (!ImageMemoryIsHugePageAligned()) {
        GTEST_SKIP() << "no huge pages here";
    }
    std::uint8_t* const First = AllocateImageMemory(524288);
    ReleaseImageMemory(First, 524288);
    std::uint8_t* const Next = AllocateImageMemory(262144);
    EXPECT_EQ(Next, First);
    ReleaseImageMemory(Next, 262144);
}

}  // namespace
}  // namespace quorvex
