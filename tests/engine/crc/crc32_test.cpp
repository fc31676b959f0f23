// The CRC-32 that finds published images, held to the bit loop that defines it.
#include "engine/crc/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testing/image_builder.h"

namespace quorvex {
namespace {

// One bit a step, the generator's bits reversed: the definition, no table.
std::uint32_t BitLoopCrc32(std::span<const std::uint8_t> Bytes) {
    std::uint32_t Register = 0xFFFFFFFF;
    for (const std::uint8_t Byte : Bytes) {
        Register ^= Byte;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register = (Register >> 1) ^ ((Register & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~Register;
}

// Every length up to 400 at every start within eight bytes, so that each count of bytes before
// and after the eight-byte steps is met, and a whole image.
TEST(Crc32, IsTheBitLoopsAtEveryLengthAndStart) {
    const test::Bytes Image = test::MakeImage({});
    for (std::size_t Start = 0; Start < 8; ++Start) {
        for (std::size_t Length = 0; Length <= 400; ++Length) {
            const std::span<const std::uint8_t> Bytes(Image.data() + Start, Length);
            ASSERT_EQ(Crc32(Bytes), BitLoopCrc32(Bytes)) << Start << " " << Length;
        }
    }
    EXPECT_EQ(Crc32(Image), BitLoopCrc32(Image));
    const std::vector<std::uint8_t> CheckText = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc32(CheckText), 0xCBF43926u);
}

}  // namespace
}  // namespace quorvex
