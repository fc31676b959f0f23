#include "engine/image_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorvex {
namespace {

// Every byte of each buffer is its own until it is given back, the two image sizes and sizes on
// either side of a huge page included; a second buffer taken meanwhile shares none of them.
TEST(ImageMemory, EveryByteIsTheBuffersOwnUntilReleased) {
    for (const std::size_t Size : {std::size_t{1}, std::size_t{262144}, std::size_t{524288},
                                   (std::size_t{2} << 20) - 1, (std::size_t{2} << 20) + 1}) {
        const ImageMemory First = AllocateImageMemory(Size);
        std::fill_n(First.get(), Size, std::uint8_t{0xA5});
        {
            const ImageMemory Second = AllocateImageMemory(Size);
            std::fill_n(Second.get(), Size, std::uint8_t{0x5A});
            EXPECT_EQ(std::count(Second.get(), Second.get() + Size, 0x5A),
                      static_cast<std::ptrdiff_t>(Size));
        }
        EXPECT_EQ(std::count(First.get(), First.get() + Size, 0xA5),
                  static_cast<std::ptrdiff_t>(Size))
            << Size;
    }
}

}  // namespace
}  // namespace quorvex
