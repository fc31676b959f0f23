// A 512 KB file of TOS 2.x that holds a 256 KB image twice or padded is checked, repaired,
// reported, split and changed as that image; an ST-Book image keeps its own route.
#include "engine/image_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/chip_split.h"
#include "engine/chips.h"
#include "engine/crc16.h"
#include "engine/image_info.h"
#include "engine/memory_stream.h"
#include "engine/os_conf_patch.h"
#include "engine/process.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// Builds a TOS 2.06 image with two lanes. WrongSums and Swapped are handed to the builder
// unchanged, so 0 and false give an image whose sums are right.
Bytes Image206(unsigned WrongSums = 0, bool Swapped = false) {
    return test::MakeImage(
        {.Kind = Layout::TwoLane, .Minor = 6, .Swapped = Swapped, .WrongSums = WrongSums});
}

// Appends Second to First. The tests use it to build a 512 KB file out of a 256 KB image and
// either a copy of it or fill.
Bytes Followed(Bytes First, const Bytes& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

// 256 KB of one repeated byte, used as the padding after a held image.
Bytes Fill(std::uint8_t Byte) {
    return Bytes(test::Size256K, Byte);
}

// What an earlier release wrote into a doubled image: the ST-Book sum over the first 256 KB.
Bytes WithStBookSum(Bytes File) {
    // The CRC-16 covers the first 256 KB minus the two bytes that receive it. It is stored
    // big-endian: a sum of 0x1234 puts 0x12 at 262142 and 0x34 at 262143, the last two bytes of
    // the first copy.
    const std::uint16_t Sum = Crc16(File, test::Size256K - 2);
    File[262142] = static_cast<std::uint8_t>(Sum >> 8);
    File[262143] = static_cast<std::uint8_t>(Sum);
    return File;
}

// Gathers everything that one run of ProcessImage leaves behind, so that a single test row can
// check all of it.
struct Outcome {
    std::vector<std::string> Log;
    // Empty when ProcessImage did not throw.
    std::string Error;
    // The stream's bytes after the run, so that a repair's writes can be compared.
    Bytes File;
    CheckOutcome Outcome{};
};

Outcome Check(Bytes File, RepairMode Mode = RepairMode::Repair, Reading As = Reading::FromBytes) {
    MemoryStream Stream(std::move(File));
    test::RecordingLog Log;
    Outcome Result;
    // Any error is caught and kept as its message, so the log and file can still be inspected
    // after a refusal.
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
// The log line of the two-lane 256 KB route. A held image must take this route, not the ST-Book
// one.
constexpr const char* Route =
    "TOS version 2.06 detected with size 262144. Splitting data to two parts for separate CRC "
    "checks.";

// Each row gives a 512 KB file, the line that names what it holds, and the bytes expected after a
// repair.
TEST(HeldImage, IsCheckedAndRepairedAsTheImageItHolds) {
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
        // When the bytes differ, the failure prints how many offsets differ rather than dumping
        // the whole file.
        EXPECT_TRUE(Result.File == Row.After) << test::DiffOffsets(Result.File, Row.After).size();
        // A second check of the repaired bytes must find nothing left to fix.
        EXPECT_EQ(Check(Result.File).Outcome, CheckOutcome::SumsCorrect);
    }
}

TEST(HeldImage, WhatTheBytesCannotTellIsRefusedAndAnStBookImageKeepsItsRoute) {
    // Wrong lane sums and a wrong ST-Book sum, then fill: either kind of image.
    const Bytes Unclear = Followed(Image206(0b01), Fill(0xFF));
    const Outcome Refused = Check(Unclear);
    // A refusal must not write anything: the file stays byte for byte as given.
    EXPECT_NE(Refused.Error.find("cannot be told, so nothing is written"), std::string::npos);
    EXPECT_EQ(Refused.File, Unclear);

    // With its ST-Book sum right, the same bytes are the ST-Book image that they claim to be.
    EXPECT_EQ(Check(WithStBookSum(Unclear)).Outcome, CheckOutcome::SumsCorrect);

    // A wrong ST-Book sum over random bytes is either kind too; --as st-book settles it.
    const Bytes Book = test::MakeImage({.Kind = Layout::StBook, .Minor = 6, .WrongSums = 1});
    // Without --as, the lane route and the ST-Book route cannot be told apart here, and the error
    // names both options.
    EXPECT_NE(Check(Book).Error.find("--as 256k or --as st-book"), std::string::npos);
    const Outcome Repaired = Check(Book, RepairMode::Repair, Reading::AsStBook);
    EXPECT_TRUE(Logged(Repaired,
                       "ST-Book TOS version 2.06 detected with size 524288. Using CRC "
                       "check with CHECKSIZE = 256 KB."));
    EXPECT_FALSE(Logged(Repaired, Twice));
    // The ST-Book repair rewrites only its two sum bytes, at the end of the first 256 KB.
    EXPECT_EQ(test::DiffOffsets(Book, Repaired.File), (std::vector<std::size_t>{262142, 262143}));
}

TEST(HeldImage, IsReportedSplitAndChangedAsTheImageItHolds) {
    const Bytes Right = Image206();
    // The first copy is right and both of the copy's sums are wrong, so the report lists four sums
    // with only the first two passing.
    const Bytes Doubled = Followed(Right, Image206(0b11));

    const ImageInfo Info = DescribeImage("dbl.img", Doubled);
    EXPECT_EQ(Info.Held, SecondHalf::Copy);
    EXPECT_EQ(Info.Layout, SumLayout::TwoLanes);
    ASSERT_EQ(Info.Sums.size(), 4u);
    EXPECT_EQ(Info.Sums[3].Chip, "LO copy");
    EXPECT_TRUE(Info.Sums[0].Ok() && Info.Sums[1].Ok());
    EXPECT_FALSE(Info.Sums[2].Ok() || Info.Sums[3].Ok());
    EXPECT_EQ(Info.Status, Verdict::Wrong);

    // A padded file is split as its first 256 KB alone: two chips, equal to splitting Right
    // itself.
    const ChipFiles Chips = SplitIntoChipFiles(Followed(Right, Fill(0xFF)), "dbl", 0);
    EXPECT_EQ(Chips.Contents, SplitChips(Right, 2));

    // The country changes in both copies, and both copies' sums follow it.
    MemoryStream File(Followed(Right, Right));
    test::RecordingLog Log;
    // Country 2 with Pal left unset changes only the country. Changing it in both copies breaks
    // their sums, and the sums are then rewritten, hence SumsRepaired.
    EXPECT_EQ(ChangeOsConf(File, "dbl.img", {.Country = 2, .Pal = std::nullopt}, Log),
              CheckOutcome::SumsRepaired);
    const Bytes& Changed = File.Content();
    // The two halves must still be identical after the change.
    EXPECT_TRUE(std::equal(Changed.begin(), Changed.begin() + test::Size256K,
                           Changed.begin() + test::Size256K));
    EXPECT_EQ(Check(Changed).Outcome, CheckOutcome::SumsCorrect);
    // The changed file must still be recognised as holding its image twice.
    EXPECT_TRUE(Logged(Check(Changed), Twice));
}

}  // namespace
}  // namespace quorvex
