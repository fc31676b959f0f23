#include "os/image_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <latch>
#include <thread>

namespace quorvex {
namespace {

// Every byte of each buffer is its own until it is given back, the two image sizes and sizes on
// either side of a page and of the largest image included; a second buffer taken meanwhile
// shares none of them.
TEST(ImageMemory, EveryByteIsTheBuffersOwnUntilReleased) {
    for (const std::size_t Size : {std::size_t{1}, std::size_t{4097}, std::size_t{262144},
                                   std::size_t{524288}, std::size_t{524289}}) {
        std::uint8_t* const First = AllocateImageMemory(Size);
        std::fill_n(First, Size, std::uint8_t{0xA5});
        {
            std::uint8_t* const Second = AllocateImageMemory(Size);
            std::fill_n(Second, Size, std::uint8_t{0x5A});
            EXPECT_EQ(std::count(Second, Second + Size, 0x5A), static_cast<std::ptrdiff_t>(Size));
            ReleaseImageMemory(Second, Size);
        }
        EXPECT_EQ(std::count(First, First + Size, 0xA5), static_cast<std::ptrdiff_t>(Size)) << Size;
        ReleaseImageMemory(First, Size);
    }
}

// The images of a batch are read into one buffer, mapped once: a buffer given back serves the
// next image, a larger one too (every byte of it is written here).
TEST(ImageMemory, ABufferGivenBackServesTheNextImage) {
    if (!ImageMemoryIsKept()) {
        GTEST_SKIP() << "buffers are not kept here";
    }
    std::uint8_t* const First = AllocateImageMemory(262144);
    ReleaseImageMemory(First, 262144);
    std::uint8_t* const Next = AllocateImageMemory(524288);
    EXPECT_EQ(Next, First);
    std::fill_n(Next, 524288, std::uint8_t{0x5A});
    ReleaseImageMemory(Next, 524288);
}

// Threads checking side by side keep a buffer each: what one gives back serves its own next
// image, never another thread's.
TEST(ImageMemory, EachThreadKeepsItsOwnBuffer) {
    if (!ImageMemoryIsKept()) {
        GTEST_SKIP() << "buffers are not kept here";
    }
    std::uint8_t* Firsts[2] = {};
    std::uint8_t* Nexts[2] = {};
    std::latch BothTook(2);
    const auto Reader = [&](int K) {
        Firsts[K] = AllocateImageMemory(524288);
        BothTook.arrive_and_wait();
        std::fill_n(Firsts[K], 524288, static_cast<std::uint8_t>(K));
        ReleaseImageMemory(Firsts[K], 524288);
        Nexts[K] = AllocateImageMemory(524288);
        ReleaseImageMemory(Nexts[K], 524288);
    };
    std::thread One(Reader, 0);
    std::thread Two(Reader, 1);
    One.join();
    Two.join();
    EXPECT_NE(Firsts[0], Firsts[1]);
    EXPECT_EQ(Nexts[0], Firsts[0]);
    EXPECT_EQ(Nexts[1], Firsts[1]);
}

}  // namespace
}  // namespace quorvex
