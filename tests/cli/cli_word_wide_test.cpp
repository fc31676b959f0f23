// Word-wide parts: every part and image kind split in both byte orders, each chip file held to a
// small model of the words; the byte order is required, and a byte-swapped file gives its
// normal twin's chips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

const struct {
    const char* Name;
    std::size_t Size;
} Parts[] = {{"27C1024", 128 << 10}, {"27C2048", 256 << 10}, {"27c4096", 512 << 10},
             {"27C400", 512 << 10},  {"27C800", 1 << 20},    {"27C160", 2 << 20},
             {"27C322", 4 << 20},    {"29F200", 256 << 10},  {"29F400", 512 << 10},
             {"29F800", 1 << 20},    {"29F160", 2 << 20}};

// The model: chip Chip of a word-wide split of Machine (the image in the machine's byte order)
// into Chips, in the byte order HighLow or not, filled to a part of PartSize bytes.
Bytes ModelChip(const Bytes& Machine, std::size_t Chips, std::size_t Chip, bool HighLow,
                std::size_t PartSize) {
    const std::size_t Size = Machine.size() / Chips;
    Bytes Words(Size);
    for (std::size_t J = 0; J < Size; ++J) {
        const std::size_t Byte = HighLow ? J % 2 : 1 - J % 2;
        Words[J] = Chips == 1 ? Machine[J - J % 2 + Byte] : Machine[4 * (J / 2) + 2 * Chip + Byte];
    }
    Bytes Part(PartSize);
    for (std::size_t P = 0; P < PartSize; ++P) {
        Part[P] = PartSize % Size == 0 ? Words[P % Size] : P < Size ? Words[P] : 0xFF;
    }
    return Part;
}

TEST(WordWide, EveryPartAndImageKindInBothOrdersHoldsTheModelsWords) {
    const struct {
        const char* Name;
        test::ImageSpec Spec;
        std::size_t Chips;
        std::vector<std::string> Files;
    } Kinds[] = {
        {"TOS 2.x", {.Kind = Layout::TwoLane}, 1, {"t_d15-d0.bin"}},
        {"TOS 2.x swapped", {.Kind = Layout::TwoLane, .Swapped = true}, 1, {"t_d15-d0.bin"}},
        {"ST-Book", {.Kind = Layout::StBook}, 1, {"t_d15-d0.bin"}},
        {"TOS 3.x", {.Kind = Layout::FourLane}, 2, {"t_d31-d16.bin", "t_d15-d0.bin"}},
        {"TOS 4.x", {.Kind = Layout::Tos4}, 1, {"t_d15-d0.bin"}},
        {"TOS 4.x swapped", {.Kind = Layout::Tos4, .Swapped = true}, 1, {"t_d15-d0.bin"}},
    };
    for (const auto& Kind : Kinds) {
        Bytes Machine = test::MakeImage(Kind.Spec);
        const Bytes File = Machine;
        if (Kind.Spec.Swapped) {
            test::SwapPairs(Machine);
        }
        for (const auto& Part : Parts) {
            for (const char* Order : {"high-low", "LOW-HIGH"}) {
                SCOPED_TRACE(std::string(Kind.Name) + ", " + Part.Name + ", " + Order);
                const test::TempDir Dir;
                const std::string Image = test::WriteImage(Dir, "t.img", File);
                const test::CliRun Run = test::RunCli(
                    {"--split", "--chip-size", Part.Name, "--byte-order", Order, Image});
                if (Part.Size < Machine.size() / Kind.Chips) {
                    EXPECT_EQ(Run.Status, 2);
                    EXPECT_EQ(test::FileNames(Dir.Path()).size(), 1u);
                    continue;
                }
                ASSERT_EQ(Run.Status, 0) << Run.Out;
                for (std::size_t Chip = 0; Chip < Kind.Chips; ++Chip) {
                    EXPECT_EQ(test::ReadImage(Dir.File(Kind.Files[Chip])),
                              ModelChip(Machine, Kind.Chips, Chip, Order[0] == 'h', Part.Size))
                        << Kind.Files[Chip];
                }
                EXPECT_EQ(test::FileNames(Dir.Path()).size(), 1 + Kind.Chips);
            }
        }
    }
}

// Without the order nothing is written, and the line tells each order and how to find it; an
// 8-bit part takes none.
TEST(WordWide, TheByteOrderIsSaidNeverGuessed) {
    const test::TempDir Dir;
    const std::string Image = test::WriteImage(Dir, "t.img", test::MakeImage({}));
    const test::CliRun Run = test::RunCli({"--split", "--chip-size", "27C4096", Image});
    EXPECT_EQ(Run.Status, 2);
    EXPECT_NE(Run.Err.find("high-low (Motorola style) puts each word's first byte on D15-D8"),
              std::string::npos)
        << Run.Err;
    EXPECT_NE(Run.Err.find("the programmer's setting says which it takes"), std::string::npos);
    EXPECT_EQ(test::FileNames(Dir.Path()).size(), 1u);
    EXPECT_EQ(test::RunCli({"--split", "--chip-size", "27C040", "--byte-order", "high-low",
                            "--lanes", "2", Image})
                  .Status,
              2);
    EXPECT_EQ(
        test::RunCli({"--split", "--chip-size", "27C4096", "--byte-order", "middle", Image}).Status,
        2);
}

}  // namespace
}  // namespace quorvex
