// A 512 KB file of TOS 2.x that holds a 256 KB image twice or padded is checked, repaired,
// reported, split and changed as that image; an ST-Book image keeps its own route.
#include "engine/image/image_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/memory_stream.h"
#include "engine/check/os_conf_patch.h"
#include "engine/check/process.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chips.h"
#include "engine/crc/crc16.h"
#include "engine/report/image_info.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

Bytes Image206(unsigned WrongSums = 0, bool Swapped = false) {
    return test::MakeImage(
        {.Kind = Layout::TwoLane, .Minor = 6, .Swapped = Swapped, .WrongSums = WrongSums});
}

Bytes Followed(Bytes First, const Bytes& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

Bytes Fill(std::uint8_t Byte) {
    return Bytes(test::Size256K, Byte);
}

// What an earlier release wrote into a doubled image: the ST-Book sum over the first 256 KB.
Bytes WithStBookSum(Bytes File) {
    const std::uint16_t Sum = Crc16(File, test::Size256K - 2);
    File[262142] = static_cast<std::uint8_t>(Sum >> 8);
    File[262143] = static_cast<std::uint8_t>(Sum);
    return File;
}

struct Outcome {
    std::vector<std::string> Log;
    std::string Error;
    Bytes File;
    CheckOutcome Outcome{};
};

Outcome Check(Bytes File, RepairMode Mode = RepairMode::Repair, Reading As = Reading::FromBytes) {
    MemoryStream Stream(std::move(File));
    test::RecordingLog Log;
    Outcome Result;
    Result.Error = test::ErrorMessage([&] {
                       Result.Outcome = ProcessImage(Stream, "dbl.img", Log, Mode, As);
                   }).value_or("");
    Result.Log = Log.Lines;
    Result.File = Stream.Content();
    return Result;
}

bool Logged(const Outcome& Result, const std::string& Line) {
    return std::find(Result.Log.begin(), Result.Log.end(), Line) != Result.Log.end();
}

constexpr const char* Twice = "The file holds a 256 KB image twice.";
constexpr const char* Padded = "The file holds a 256 KB image followed by fill.";
constexpr const char* Route =
    "TOS version 2.06 detected with size 262144. Splitting data to two parts for separate CRC "
    "checks.";

TEST(Image256KIn512K, IsCheckedAndRepairedAsTheImageItHolds) {
    const Bytes Right = Image206(), Wrong = Image206(0b10);
    const Bytes RightSwapped = Image206(0, true), WrongSwapped = Image206(0b01, true);
    const struct {
        const char* Name;
        Bytes File;
        const char* Line;
        Bytes After;  // the file after a repair
        CheckOutcome Outcome;
    } Rows[] = {
        {"twice, right", Followed(Right, Right), Twice, Followed(Right, Right),
         CheckOutcome::SumsCorrect},
        {"twice, both copies wrong", Followed(Wrong, Wrong), Twice, Followed(Right, Right),
         CheckOutcome::SumsRepaired},
        {"twice, the copy wrong", Followed(Right, Wrong), Twice, Followed(Right, Right),
         CheckOutcome::SumsRepaired},
        {"twice, damaged by an ST-Book sum", WithStBookSum(Followed(Right, Right)), Twice,
         Followed(Right, Right), CheckOutcome::SumsRepaired},
        {"twice, swapped", Followed(WrongSwapped, WrongSwapped), Twice,
         Followed(RightSwapped, RightSwapped), CheckOutcome::SumsRepaired},
        {"padded with FF", Followed(Right, Fill(0xFF)), Padded, Followed(Right, Fill(0xFF)),
         CheckOutcome::SumsCorrect},
        {"padded with 00, swapped", Followed(RightSwapped, Fill(0x00)), Padded,
         Followed(RightSwapped, Fill(0x00)), CheckOutcome::SumsCorrect},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const Outcome Result = Check(Row.File);
        EXPECT_EQ(Result.Error, "");
        EXPECT_TRUE(Logged(Result, Row.Line));
        EXPECT_TRUE(Logged(Result, Route));
        EXPECT_EQ(Result.Outcome, Row.Outcome);
        EXPECT_TRUE(Result.File == Row.After) << test::DiffOffsets(Result.File, Row.After).size();
        EXPECT_EQ(Check(Result.File).Outcome, CheckOutcome::SumsCorrect);
    }
}

TEST(Image256KIn512K, WhatTheBytesCannotTellIsRefusedAndAnStBookImageKeepsItsRoute) {
    // Wrong lane sums and a wrong ST-Book sum, then fill: either kind of image.
    const Bytes Unclear = Followed(Image206(0b01), Fill(0xFF));
    const Outcome Refused = Check(Unclear);
    EXPECT_NE(Refused.Error.find("cannot be told, so nothing is written"), std::string::npos);
    EXPECT_EQ(Refused.File, Unclear);

    // With its ST-Book sum right, the same bytes are the ST-Book image that they claim to be.
    EXPECT_EQ(Check(WithStBookSum(Unclear)).Outcome, CheckOutcome::SumsCorrect);

    // A wrong ST-Book sum over random bytes is either kind too; --as st-book settles it.
    const Bytes Book = test::MakeImage({.Kind = Layout::StBook, .Minor = 6, .WrongSums = 1});
    EXPECT_NE(Check(Book).Error.find("which of the two cannot be told"), std::string::npos);
    const Outcome Repaired = Check(Book, RepairMode::Repair, Reading::AsStBook);
    EXPECT_TRUE(Logged(Repaired,
                       "ST-Book TOS version 2.06 detected with size 524288. Using CRC "
                       "check with CHECKSIZE = 256 KB."));
    EXPECT_FALSE(Logged(Repaired, Twice));
    EXPECT_EQ(test::DiffOffsets(Book, Repaired.File), (std::vector<std::size_t>{262142, 262143}));
}

TEST(Image256KIn512K, IsReportedSplitAndChangedAsTheImageItHolds) {
    const Bytes Right = Image206();
    const Bytes Doubled = Followed(Right, Image206(0b11));

    const ImageInfo Info = DescribeImage("dbl.img", Doubled);
    EXPECT_EQ(Info.FollowedBy, SecondHalf::Copy);
    EXPECT_EQ(Info.Layout, SumLayout::TwoLanes);
    ASSERT_EQ(Info.Sums.size(), 4u);
    EXPECT_EQ(Info.Sums[3].Chip, "LO copy");
    EXPECT_TRUE(Info.Sums[0].Ok() && Info.Sums[1].Ok());
    EXPECT_FALSE(Info.Sums[2].Ok() || Info.Sums[3].Ok());
    EXPECT_EQ(Info.Status, Verdict::Wrong);

    const ChipFiles Chips = SplitIntoChipFiles(Followed(Right, Fill(0xFF)), "dbl", 0);
    EXPECT_EQ(Chips.Contents, SplitChips(Right, 2));

    // The country changes in both copies, and both copies' sums follow it.
    MemoryStream File(Followed(Right, Right));
    test::RecordingLog Log;
    EXPECT_EQ(ChangeOsConf(File, "dbl.img", {.Country = 2, .Pal = std::nullopt}, Log),
              CheckOutcome::HeaderChanged);
    const Bytes& Changed = File.Content();
    EXPECT_TRUE(std::equal(Changed.begin(), Changed.begin() + test::Size256K,
                           Changed.begin() + test::Size256K));
    EXPECT_EQ(Check(Changed).Outcome, CheckOutcome::SumsCorrect);
    EXPECT_TRUE(Logged(Check(Changed), Twice));
}

// A second half that is a copy but for a few bytes, or another TOS 2.x image with right sums of
// its own, shows a 256 KB image even when the first half's sums are wrong: each image is
// repaired with its own sums, and the ST-Book sum is never written.
TEST(Image256KIn512K, TheSecondHalfIsEvidenceAndEachImageKeepsItsOwnSums) {
    // A change of country cut short in the first copy: os_conf new, its sums old.
    Bytes Patched = Image206();
    Patched[29] ^= 0x02;
    const auto Other = [](bool Swapped) {
        return test::MakeImage(
            {.Kind = Layout::TwoLane, .Minor = 5, .Swapped = Swapped, .Seed = 7});
    };
    const struct {
        const char* Name;
        Bytes File;
        std::vector<std::string> Lines;  // lines the check gives, in this order
    } Rows[] = {
        {"a copy that differs in one byte",
         Followed(Patched, Image206()),
         {Twice,
          "The copy differs from the image in 1 byte besides its sums, the first at offset "
          "262173.",
          Route, "CRC mismatch for Odd half! Fixing...", "The copy in the second 256 KB:",
          "CRC is already correct.", "File successfully updated and saved."}},
        {"another image",
         Followed(Image206(0b11), Other(false)),
         {"The file holds a 256 KB image followed by another TOS 2.x image.", Route,
          "CRC mismatch for Odd half! Fixing...", "The TOS 2.05 image in the second 256 KB:",
          "CRC is already correct.", "File successfully updated and saved."}},
        {"another image, byte-swapped",
         Followed(Image206(0b11, true), Other(true)),
         {"Byte order: Swapped.",
          "The file holds a 256 KB image followed by another TOS 2.x image.", Route,
          "CRC mismatch for Odd half! Fixing...", "The TOS 2.05 image in the second 256 KB:",
          "CRC is already correct.", "File successfully updated and saved."}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const Outcome Result = Check(Row.File);
        EXPECT_EQ(Result.Error, "");
        auto At = Result.Log.begin();
        for (const std::string& Line : Row.Lines) {
            At = std::find(At, Result.Log.end(), Line);
            EXPECT_NE(At, Result.Log.end()) << Line;
        }
        // Only the first image's lane sums change, and its lanes are right afterwards.
        for (const std::size_t Offset : test::DiffOffsets(Row.File, Result.File)) {
            EXPECT_TRUE(Offset >= 262140 && Offset < 262144) << Offset;
        }
        EXPECT_EQ(Check(Result.File, RepairMode::CheckOnly).Outcome, CheckOutcome::SumsCorrect);
        const ImageInfo Info = DescribeImage("dbl.img", Result.File);
        EXPECT_EQ(Info.Status, Verdict::Correct);
        EXPECT_EQ(Info.Sums.size(), 4u);
    }
}

// Right sums are the strongest evidence: an image stored twice with an ST-Book sum that is right
// and lane sums that are not is an ST-Book image, whose sum is not written over; a second half
// that begins with a TOS 2.x header is a second image whatever its sums, as a change cut between
// its os_conf and its sums leaves it.
TEST(Image256KIn512K, RightSumsWinAndASecondHeaderIsASecondImage) {
    const Bytes BookSummed = WithStBookSum(Image206());
    const auto Other = [](unsigned WrongSums) {
        return test::MakeImage(
            {.Kind = Layout::TwoLane, .Minor = 5, .WrongSums = WrongSums, .Seed = 7});
    };
    constexpr const char* StBookRoute =
        "ST-Book TOS version 2.06 detected with size 524288. Using CRC check with CHECKSIZE = "
        "256 KB.";
    constexpr const char* TwoImages =
        "The file holds a 256 KB image followed by another TOS 2.x image.";
    const struct {
        const char* Name;
        Bytes File;
        const char* Line;
        CheckOutcome Outcome;
        std::vector<std::size_t> Written;  // by the repair
    } Rows[] = {
        {"an ST-Book-summed image stored twice",
         Followed(BookSummed, BookSummed),
         StBookRoute,
         CheckOutcome::SumsCorrect,
         {}},
        {"another image, both wrong",
         Followed(Image206(0b01), Other(0b10)),
         TwoImages,
         CheckOutcome::SumsRepaired,
         {262140, 262142, 524285, 524287}},
        {"another image, its own sums wrong",
         Followed(Image206(), Other(0b01)),
         TwoImages,
         CheckOutcome::SumsRepaired,
         {524284, 524286}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const Outcome Result = Check(Row.File);
        EXPECT_EQ(Result.Error, "");
        EXPECT_TRUE(Logged(Result, Row.Line));
        EXPECT_EQ(Result.Outcome, Row.Outcome);
        EXPECT_EQ(test::DiffOffsets(Row.File, Result.File), Row.Written);
    }
}

// --as says how to read a file that both readings fit; where the bytes show sums right under the
// reading it sets aside, a write that goes over them is refused, and the dry run says so too.
TEST(Image256KIn512K, AReadingGivenByHandNeverWritesOverSumsThatAreRight) {
    const Bytes Book = test::MakeImage({.Kind = Layout::StBook, .Minor = 6});
    const Bytes FollowedByFill = Followed(Image206(), Fill(0xFF));
    // It says France already, so that read as an ST-Book image it is a change cut short.
    const Bytes French = Followed(
        test::MakeImage(
            {.Kind = Layout::TwoLane, .Minor = 6, .Header = test::HeaderFields{.Conf = 0x0005}}),
        Fill(0xFF));
    const Bytes OddLaneRight = Followed(Image206(0b01), Fill(0xFF));
    constexpr const char* OverStBook =
        "The ST-Book sum over the file's first 256 KB is right, and reading it as a 256 KB TOS "
        "2.x image would write over it, so nothing is written.";
    constexpr const char* OverLanes =
        "The lane sums of a 256 KB TOS 2.x image are right in the file, and reading it as an "
        "ST-Book image would write over them, so nothing is written.";
    const OsConfChange France{.Country = 2, .Pal = std::nullopt};
    const struct {
        const char* Name;
        Bytes File;
        Reading As;
        bool Change;  // a change of country, else a repair
        const char* Error;
    } Rows[] = {
        {"a right ST-Book sum repaired as 256k", Book, Reading::As256K, false, OverStBook},
        {"right lane sums changed as st-book", French, Reading::AsStBook, true, OverLanes},
        {"one right lane sum repaired as st-book", OddLaneRight, Reading::AsStBook, false,
         OverLanes},
        {"right lane sums checked as st-book", FollowedByFill, Reading::AsStBook, false, ""},
    };
    for (const auto& Row : Rows) {
        for (const RepairMode Mode : {RepairMode::DryRun, RepairMode::Repair}) {
            SCOPED_TRACE(testing::Message()
                         << Row.Name << (Mode == RepairMode::DryRun ? ", dry" : ""));
            MemoryStream Stream(Row.File);
            test::RecordingLog Log;
            const std::string Error =
                test::ErrorMessage([&] {
                    if (Row.Change) {
                        ChangeOsConf(Stream, "a.img", France, Log, Mode, Row.As);
                    } else {
                        ProcessImage(Stream, "a.img", Log,
                                     *Row.Error == '\0' ? RepairMode::CheckOnly : Mode, Row.As);
                    }
                }).value_or("");
            EXPECT_EQ(Error, Row.Error);
            EXPECT_EQ(Stream.Content(), Row.File);
            EXPECT_EQ(std::find(Log.Lines.begin(), Log.Lines.end(), "CRC mismatch! Fixing..."),
                      Log.Lines.end());
        }
    }
}

// A copy is told by the count of the bytes it differs in outside the sum block, wherever they
// stand: up to 64 of them, however spread, and the first of them is named.
TEST(Image256KIn512K, ACopyDiffersInAtMost64BytesBesidesItsSums) {
    const auto Spread = [](std::size_t Count, std::size_t Step) {
        std::vector<std::size_t> Offsets;
        for (std::size_t K = 0; K < Count; ++K) {
            Offsets.push_back(100 + K * Step);
        }
        return Offsets;
    };
    const struct {
        const char* Name;
        std::vector<std::size_t> Changed;  // offsets in the copy
        SecondHalf FollowedBy;
        std::optional<CopyDifference> Differs;
    } Rows[] = {
        {"the sum block alone", {262140, 262143}, SecondHalf::Copy, std::nullopt},
        {"the last byte before the sums, and the sums",
         {262139, 262141},
         SecondHalf::Copy,
         CopyDifference{1, 524283}},
        {"64 bytes, one in every 4000", Spread(64, 4000), SecondHalf::Copy,
         CopyDifference{64, 262244}},
        {"64 bytes side by side", Spread(64, 1), SecondHalf::Copy, CopyDifference{64, 262244}},
        // No copy, but still a TOS 2.x image of its own by its header.
        {"65 bytes, one in every 4000", Spread(65, 4000), SecondHalf::OtherImage, std::nullopt},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Bytes Copy = Image206();
        for (const std::size_t At : Row.Changed) {
            Copy[At] ^= 0x5A;
        }
        const ImageContent Content = DecideContentQuietly(Followed(Image206(), Copy));
        EXPECT_EQ(Content.FollowedBy, Row.FollowedBy);
        ASSERT_EQ(Content.CopyDiffers.has_value(), Row.Differs.has_value());
        if (Row.Differs) {
            EXPECT_EQ(Content.CopyDiffers->Count, Row.Differs->Count);
            EXPECT_EQ(Content.CopyDiffers->FirstAt, Row.Differs->FirstAt);
        }
    }
}

// Bytes that are no image and no copy of one.
Bytes OtherData() {
    Bytes Data(test::Size256K);
    std::mt19937 Random(5);
    for (std::uint8_t& Byte : Data) {
        Byte = static_cast<std::uint8_t>(Random());
    }
    return Data;
}

// A change of country works from what the file held before it: a 256 KB image followed by
// other data keeps its lane sums and never gets the ST-Book sum; one whose os_conf says the
// country already (a change cut short) has its sums completed; two images change together.
TEST(ChangeOsConf, FollowsTheReadingTakenBeforeTheChange) {
    const OsConfChange France{.Country = 2, .Pal = std::nullopt};
    Bytes CutShort = Image206();
    const std::uint16_t Conf = static_cast<std::uint16_t>(CutShort[28] << 8 | CutShort[29]);
    StoreOsConf(CutShort, false, ChangedOsConf(Conf, France));  // its sums now wrong
    Bytes Tos4 = test::MakeImage({.Kind = Layout::Tos4});
    StoreOsConf(Tos4, false,
                ChangedOsConf(static_cast<std::uint16_t>(Tos4[28] << 8 | Tos4[29]), France));
    const struct {
        const char* Name;
        Bytes File;
        std::size_t Images;  // the images whose os_conf and sums change
        CheckOutcome Told = CheckOutcome::HeaderChanged;
    } Rows[] = {
        {"followed by other data", Followed(Image206(), OtherData()), 1},
        {"followed by fill", Followed(Image206(), Fill(0xFF)), 1},
        {"two images", Followed(Image206(), test::MakeImage({.Kind = Layout::TwoLane, .Seed = 9})),
         2},
        {"a doubled image cut short in its first copy", Followed(CutShort, Image206()), 2,
         CheckOutcome::HeaderChangedSumsRepaired},
        {"a TOS 4.04 cut short", Tos4, 1, CheckOutcome::HeaderChangedSumsRepaired},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        MemoryStream File(Row.File);
        test::RecordingLog Log;
        EXPECT_EQ(ChangeOsConf(File, "a.img", France, Log), Row.Told);
        const Bytes& After = File.Content();
        EXPECT_EQ(Check(After, RepairMode::CheckOnly).Outcome, CheckOutcome::SumsCorrect);
        const ImageInfo Info = DescribeImage("a.img", After);
        // Still the 256 KB image it was: the lane sums are right, not an ST-Book sum.
        EXPECT_EQ(Info.Layout, Row.File == Tos4 ? SumLayout::Whole : SumLayout::TwoLanes);
        for (std::size_t Image = 0; Image < Row.Images; ++Image) {
            const std::size_t Start = Image * 262144;
            EXPECT_EQ(
                CountryOf(static_cast<std::uint16_t>(After[Start + 28] << 8 | After[Start + 29])),
                2);
        }
        for (const std::size_t Offset : test::DiffOffsets(Row.File, After)) {
            const std::size_t In = Offset % 262144;
            EXPECT_TRUE(In == 28 || In == 29 || In >= 262140) << Offset;
        }
    }
}

// The slots of a switch board, one after the other: each checked as the image it holds, after a
// line of its own, the empty ones and those without a sum named; a repair writes the sum bytes
// of the slots that need them and no others, in either byte order, and a change of country
// goes into every slot that holds an image with sums.
TEST(FileOfSlots, EachSlotIsCheckedAsTheImageItHoldsAndOnlyItsWrongSumsAreWritten) {
    const auto Join = [](std::initializer_list<Bytes> Slots) {
        Bytes File;
        for (const Bytes& Slot : Slots) {
            File.insert(File.end(), Slot.begin(), Slot.end());
        }
        return File;
    };
    const Bytes Tos104 = test::MakeRaw(test::Size256K, {0x60, 0x2E, 1, 4});
    const Bytes Other205 = test::MakeImage({.Kind = Layout::TwoLane, .Minor = 5, .Seed = 7});
    const Bytes EmuTos = test::WithEmuTosMarker(test::MakeRaw(test::Size512K, {0x60, 0x2E, 2, 6}));
    const struct {
        const char* Name;
        Bytes Right;  // every sum right
        Bytes File;   // some of them wrong
        std::size_t Slots;
        std::vector<std::string> Lines;  // lines of its check, in this order
    } Rows[] = {
        {"four slots of 256 KB",
         Join({Image206(), Other205, Tos104, Fill(0xFF)}),
         Join({Image206(),
               test::MakeImage({.Kind = Layout::TwoLane, .Minor = 5, .WrongSums = 1, .Seed = 7}),
               Tos104, Fill(0xFF)}),
         4,
         {"The file holds 4 slots of 256 KB, one after the other.",
          "Slot 0 of 4, at offset 0 (0x0): TOS 2.06.", Route, "CRC is already correct.",
          "Slot 1 of 4, at offset 262144 (0x40000): TOS 2.05.", "CRC mismatch for Even half!",
          "Slot 2 of 4, at offset 524288 (0x80000): TOS 1.04, which carries no control sum.",
          "Slot 3 of 4, at offset 786432 (0xC0000): empty (FF throughout)."}},
        {"four slots of 512 KB, byte-swapped and not",
         Join({test::MakeImage({.Swapped = true}),
               test::MakeImage({.Kind = Layout::FourLane, .Minor = 6}),
               Followed(Image206(0, true), Fill(0x00)), EmuTos}),
         Join({test::MakeImage({.Swapped = true, .WrongSums = 1}),
               test::MakeImage({.Kind = Layout::FourLane, .Minor = 6, .WrongSums = 0b0100}),
               Followed(Image206(0, true), Fill(0x00)), EmuTos}),
         4,
         {"The file holds 4 slots of 512 KB, one after the other.",
          "Slot 0 of 4, at offset 0 (0x0): TOS 4.04, byte-swapped.", "CRC mismatch!",
          "Slot 1 of 4, at offset 524288 (0x80000): TOS 3.06.", "CRC mismatch for Third quarter!",
          "Slot 2 of 4, at offset 1048576 (0x100000): TOS 2.06, byte-swapped.", Padded,
          "Slot 3 of 4, at offset 1572864 (0x180000): EmuTOS, which keeps no control sum; not "
          "checked."}},
        {"a TOS 2.x image and a TOS 1.x image in 512 KB",
         Followed(Image206(), Tos104),
         Followed(Image206(0b10), Tos104),
         2,
         {"The file holds 2 slots of 256 KB, one after the other.", "CRC mismatch for Odd half!",
          "Slot 1 of 2, at offset 262144 (0x40000): TOS 1.04, which carries no control sum."}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const Outcome Checked = Check(Row.File, RepairMode::CheckOnly);
        EXPECT_EQ(Checked.Error, "");
        EXPECT_EQ(Checked.Outcome, CheckOutcome::SumsWrong);
        auto At = Checked.Log.begin();
        for (const std::string& Line : Row.Lines) {
            At = std::find(At, Checked.Log.end(), Line);
            EXPECT_NE(At, Checked.Log.end()) << Line;
        }
        const Outcome Repaired = Check(Row.File);
        EXPECT_EQ(Repaired.Outcome, CheckOutcome::SumsRepaired);
        EXPECT_TRUE(Repaired.File == Row.Right)
            << test::DiffOffsets(Repaired.File, Row.Right).size();

        const ImageInfo Info = DescribeImage("board.img", Row.File);
        EXPECT_EQ(Info.Status, Verdict::Wrong);
        EXPECT_EQ(DescribeImage("board.img", Row.Right).Status, Verdict::Correct);
        ASSERT_EQ(Info.Slots.size(), Row.Slots);
        EXPECT_EQ(Info.Slots[1].Offset, static_cast<std::int64_t>(Row.File.size() / Row.Slots));
    }

    // --info --json names each slot with its offset and verdict, an empty one as empty.
    const std::string Json =
        ImageInfoJson(DescribeImage("board.img", Join({Image206(), Other205, Tos104, Fill(0xFF)})));
    for (const char* Part :
         {"\"status\":\"correct\",\"message\":null,\"slots\":[{\"slot\":0,\"offset\":0,",
          "{\"slot\":1,\"offset\":262144,", "\"version\":\"2.05\"",
          "{\"slot\":2,\"offset\":524288,", "\"status\":\"unsummed\"",
          "{\"slot\":3,\"offset\":786432,", "\"status\":\"empty\""}) {
        EXPECT_NE(Json.find(Part), std::string::npos) << Part << "\n" << Json;
    }

    // A change of country goes into both images with sums; TOS 1.x and fill stay.
    const Bytes Board = Join({Image206(), Other205, Tos104, Fill(0xFF)});
    MemoryStream File(Board);
    test::RecordingLog Log;
    EXPECT_EQ(ChangeOsConf(File, "board.img", {.Country = 2, .Pal = std::nullopt}, Log),
              CheckOutcome::HeaderChanged);
    for (const std::size_t Offset : test::DiffOffsets(Board, File.Content())) {
        const std::size_t In = Offset % 262144;
        EXPECT_TRUE(Offset < 524288 && (In == 29 || In >= 262140)) << Offset;
    }
    EXPECT_EQ(Check(File.Content(), RepairMode::CheckOnly).Outcome, CheckOutcome::SumsCorrect);
}

// What holds no slots at the sizes of files of slots is refused by its size as before; a
// 512 KB file whose two halves are TOS 2.x images keeps its own lines.
TEST(FileOfSlots, OnlyHeadersOrFillInEverySlotMakeAFileOfSlots) {
    // Its second slot of 256 KB, and of 512 KB, holds other data.
    const Bytes Megabyte =
        Followed(Followed(Image206(), OtherData()), Followed(OtherData(), Fill(0xFF)));
    EXPECT_EQ(Check(Megabyte).Error, UnsupportedSizeText);
    const Bytes StartsEmpty =
        Followed(Followed(Fill(0xFF), Image206()), Followed(Fill(0xFF), Fill(0xFF)));
    EXPECT_EQ(Check(StartsEmpty).Error, UnsupportedSizeText);
    // A TOS 4.x image is no 256 KB slot: a header in its middle makes no slots of it.
    Bytes Tos4 = test::MakeImage({});
    std::copy_n(Image206().begin(), 64, Tos4.begin() + 262144);
    EXPECT_TRUE(DecideContentQuietly(Tos4).Slots.empty());
    const ImageContent TwoImages = DecideContentQuietly(
        Followed(Image206(), test::MakeImage({.Kind = Layout::TwoLane, .Minor = 5, .Seed = 7})));
    EXPECT_TRUE(TwoImages.Slots.empty());
    EXPECT_EQ(TwoImages.FollowedBy, SecondHalf::OtherImage);
}

}  // namespace
}  // namespace quorvex
