// The changes that split, join and swap plan from bytes already read: the files they make, the
// lines that tell them, and what they found.
#include "engine/chips/chip_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// A split makes its chips beside the image in the machine's byte order, each filling the EPROM
// asked for, from the check's decision; a swapped image says that its pairs go back first. A
// wrong sum makes no file.
TEST(PlanSplit, MakesTheChipsBesideTheImageFromItsCheck) {
    const Bytes Machine = test::MakeImage({.Kind = Layout::TwoLane});
    const std::vector<Bytes> Chips = SplitChips(Machine, 2);
    for (const bool Swapped : {false, true}) {
        SCOPED_TRACE(Swapped);
        test::RecordingLog Log;
        const Change Planned =
            PlanSplit(test::MakeImage({.Kind = Layout::TwoLane, .Swapped = Swapped}), "d/",
                      "tos.img", {.EpromSize = 262144}, false, Log);
        EXPECT_EQ(Planned.Result.Found, Verdict::Correct);
        ASSERT_TRUE(Planned.Decision);
        EXPECT_EQ(Planned.Decision->Swapped, Swapped);
        EXPECT_EQ(Planned.Notes.size(), Swapped ? 1u : 0u);
        ASSERT_EQ(Planned.Made.size(), 2u);
        EXPECT_EQ(Planned.Made[1].Path, "d/tos_lo.bin");
        Bytes Twice = Chips[1];
        Twice.insert(Twice.end(), Chips[1].begin(), Chips[1].end());
        EXPECT_EQ(Planned.Made[1].Bytes, Twice);
        EXPECT_EQ(Planned.Made[1].Written,
                  "Chip LO (odd bytes) written to d/tos_lo.bin, for a "
                  "27C020: the 128 KB chip twice.");
        EXPECT_TRUE(Planned.InPlace.Empty());
    }
    test::RecordingLog Log;
    const Change Wrong = PlanSplit(test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 1}), "",
                                   "w.img", {}, false, Log);
    EXPECT_EQ(Wrong.Result.Found, Verdict::Wrong);
    EXPECT_TRUE(Wrong.WritesNothing());
}

// A join writes the bytes it was given whatever their check finds, and tells that check after
// the write; a refusal of the check is the change's outcome, not an error of the plan.
TEST(PlanJoin, TellsTheCheckOfWhatItWritesAfterTheWrite) {
    Bytes NoTos(262144, 0x11);
    NoTos[0] = 0x60;
    NoTos[1] = 0x2E;
    const struct {
        Bytes Image;
        Verdict Found;
    } Rows[] = {
        {test::MakeImage({.Kind = Layout::FourLane}), Verdict::Correct},
        {test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b100}), Verdict::Wrong},
        {NoTos, Verdict::Refused},
    };
    for (const auto& Row : Rows) {
        const Change Planned = PlanJoin(Row.Image, 4, "out/j.img", "j.img", true);
        EXPECT_EQ(Planned.Result.Found, Row.Found);
        ASSERT_EQ(Planned.Made.size(), 1u);
        EXPECT_EQ(Planned.Made[0].Bytes, Row.Image);
        EXPECT_EQ(Planned.Made[0].Planned, "would write the 4 chips joined into out/j.img");
        test::RecordingLog After;
        Planned.After.ShowIn(After);
        ASSERT_GE(After.Lines.size(), 2u);
        EXPECT_EQ(After.Lines[1], "File name: j.img");
    }
}

TEST(PlanSwap, ExchangesEveryPairAndRefusesAnOddCount) {
    const Change Planned = PlanSwap({1, 2, 3, 4}, "a", "b", false);
    EXPECT_EQ(Planned.Made[0].Bytes, (Bytes{2, 1, 4, 3}));
    EXPECT_EQ(Planned.Made[0].Written, "Every byte pair of a exchanged into b.");
    EXPECT_THROW(PlanSwap({1, 2, 3}, "a", "b", false), ImageError);
}

}  // namespace
}  // namespace quorvex
