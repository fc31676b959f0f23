// The CRC-32 that finds published images, in each of its forms held to the bit loop that
// defines it.
#include "engine/crc/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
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

// Every length up to 400 at every start within 64 bytes, so that each count of bytes before and
// after the tables' eight-byte steps and the folds' chunks and rounds is met, random lengths up
// to 20,000 (a 512-bit fold's round is 512 bytes), a whole image, and the check value.
TEST(Crc32, EveryFormIsTheBitLoopsAtEveryLengthAndStart) {
    const test::Bytes Image = test::MakeImage({});
    std::mt19937 Random(32);
    const std::vector<std::uint8_t> CheckText = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    for (const Crc32Form* Form : Crc32FormsOfThisCpu()) {
        SCOPED_TRACE(Form->Name);
        for (std::size_t Start = 0; Start < 64; ++Start) {
            for (std::size_t Length = 0; Length <= 400; ++Length) {
                const std::span<const std::uint8_t> Bytes(Image.data() + Start, Length);
                ASSERT_EQ(Crc32(Bytes, *Form), BitLoopCrc32(Bytes)) << Start << " " << Length;
            }
            for (int Try = 0; Try < 4; ++Try) {
                const std::span<const std::uint8_t> Bytes(
                    Image.data() + Start,
                    std::uniform_int_distribution<std::size_t>(400, 20000)(Random));
                ASSERT_EQ(Crc32(Bytes, *Form), BitLoopCrc32(Bytes)) << Start << " " << Bytes.size();
            }
        }
        EXPECT_EQ(Crc32(Image, *Form), BitLoopCrc32(Image));
        EXPECT_EQ(Crc32(CheckText, *Form), 0xCBF43926u);
    }
    EXPECT_EQ(Crc32(Image), BitLoopCrc32(Image));
}

// The residue: bytes followed by their CRC-32, low byte first, leave the register at
// DEBB20E3, which comes out as its complement.
TEST(Crc32, BytesFollowedByTheirCrcGiveTheResidue) {
    std::mt19937 Random(3);
    for (int Try = 0; Try < 40; ++Try) {
        test::Bytes Bytes =
            test::MakeRaw(std::uniform_int_distribution<std::size_t>(0, 5000)(Random), {});
        const std::uint32_t Sum = BitLoopCrc32(Bytes);
        for (int Byte = 0; Byte < 4; ++Byte) {
            Bytes.push_back(static_cast<std::uint8_t>(Sum >> (8 * Byte)));
        }
        for (const Crc32Form* Form : Crc32FormsOfThisCpu()) {
            EXPECT_EQ(Crc32(Bytes, *Form), ~0xDEBB20E3u) << Form->Name << " " << Bytes.size();
        }
    }
}

// The folds are offered where the processor has their instructions and the system saves
// their registers, and the tables everywhere; the fastest form takes the whole.
TEST(Crc32, TheFoldingFormsFollowWhatTheProcessorAnswers) {
    EXPECT_STREQ(Crc32FormsOfThisCpu().front()->Name, "tables");
    EXPECT_EQ(CarrylessCrc32FormsFor({}).size(), 0u);
    const X86Answers Every{.Leaf1Ecx = ~0u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0xFF};
    if (CarrylessCrc32FormsFor(Every).empty()) {
        return;  // no x86-64 processor
    }
    EXPECT_EQ(CarrylessCrc32FormsFor(Every).size(), 2u);
    X86Answers NoZmmState = Every;
    NoZmmState.SavedState = 0x07;
    EXPECT_EQ(CarrylessCrc32FormsFor(NoZmmState).size(), 1u);
    X86Answers NoVpclmul = Every;
    NoVpclmul.Leaf7Ecx = ~(1u << 10);
    EXPECT_EQ(CarrylessCrc32FormsFor(NoVpclmul).size(), 1u);
}

}  // namespace
}  // namespace quorvex
