#include "engine/chips/chip_split.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/image_builder.h"

namespace quorvex {
namespace {

// The choices offered before any chip is made name exactly the chips that the split then
// makes, with their sizes, for every route; a 256 KB image held twice goes into 256 KB's chips.
// A face that has the check's decision gets the same choices from it.
TEST(ChipFileChoices, NameAndSizeTheChipsThatTheSplitMakes) {
    using test::Layout;
    const test::Bytes TwoLane = test::MakeImage({.Kind = Layout::TwoLane});
    test::Bytes Doubled = TwoLane;
    Doubled.insert(Doubled.end(), TwoLane.begin(), TwoLane.end());
    const std::vector<test::Bytes> Images{
        test::MakeImage({.Kind = Layout::Tos4}),
        test::MakeImage({.Kind = Layout::Tos4, .Swapped = true}),
        test::MakeImage({.Kind = Layout::StBook}),
        TwoLane,
        Doubled,
        test::MakeImage({.Kind = Layout::FourLane}),
    };
    for (const test::Bytes& Image : Images) {
        const std::vector<ChipFileChoice> Choices = ChipFileChoices(Image, "tos");
        ASSERT_EQ(Choices.size(), ChipCountChoices(Image).size());
        const std::vector<ChipFileChoice> Decided =
            ChipFileChoices(Image, DecideContentQuietly(Image), "tos");
        ASSERT_EQ(Decided.size(), Choices.size());
        for (std::size_t K = 0; K < Choices.size(); ++K) {
            EXPECT_EQ(Decided[K].Names, Choices[K].Names);
            EXPECT_EQ(Decided[K].ChipSize, Choices[K].ChipSize);
        }
        for (const ChipFileChoice& Choice : Choices) {
            const ChipFiles Made = SplitIntoChipFiles(Image, "tos", Choice.Names.size());
            EXPECT_EQ(Choice.Names, Made.Names);
            for (const std::vector<std::uint8_t>& Chip : Made.Contents) {
                EXPECT_EQ(Choice.ChipSize, Chip.size()) << Made.Names.front();
            }
        }
    }
}

}  // namespace
}  // namespace quorvex
