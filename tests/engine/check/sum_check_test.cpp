// The check of every route's sums over one region or over lanes: their lines, their verdicts and
// the repaired bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::ImageSpec;
using test::Layout;
using Lines = std::vector<std::string>;

struct Outcome {
    Lines CheckLines;  // the lines after the route line
    CheckOutcome Verdict;
    Bytes File;
    int Writes;
};

// Runs the whole check on an in-memory stream over Image, logged under the name "tos.img". Mode
// defaults to Repair, so a test that only looks at the verdict still gets a repair. As lets a
// caller fix how the bytes are read instead of leaving it to the bytes themselves.
Outcome Check(const Bytes& Image, RepairMode Mode = RepairMode::Repair,
              Reading As = Reading::FromBytes) {
    // The check reads and writes through this stream; its Content and WriteCount after the run are
    // what the outcome reports.
    MemoryStream File(Image);
    test::RecordingLog Log;
    const CheckOutcome Verdict = ProcessImage(File, "tos.img", Log, Mode, As);
    // The first six logged lines are dropped. CheckLines[1] is then the existing sum and
    // CheckLines[2] the calculated one in the whole-image tests.
    return {Lines(Log.Lines.begin() + 6, Log.Lines.end()), Verdict, File.Content(),
            File.WriteCount()};
}

// Pads both sums to four upper-case hex digits. For example, ("Odd half", 0x1A, 0xBEEF) gives "Odd
// half CRC: Existing = 001A, Calculated = BEEF".
std::string SumLine(const char* Lane, std::uint16_t Stored, std::uint16_t Calculated) {
    return Format("%s CRC: Existing = %4.4X, Calculated = %4.4X", Lane, unsigned{Stored},
                  unsigned{Calculated});
}

// Reads a 16-bit sum from two offsets, the byte at High on top. For example, File[High] = 0x12 and
// File[Low] = 0x34 give 0x1234. Passing the offsets in the other order reads a byte-swapped file's
// sum in the machine's order.
std::uint16_t SumAt(const Bytes& File, std::size_t High, std::size_t Low) {
    return static_cast<std::uint16_t>(File[High] << 8 | File[Low]);
}

TEST(WholeImage, RightSumIsLeftAlone) {
    for (const bool Swapped : {false, true}) {
        const Bytes Image = test::MakeImage({.Kind = Layout::Tos4, .Swapped = Swapped});
        const Outcome Result = Check(Image);
        // The expected sum comes from an unswapped copy, because the report shows it in the
        // machine's order even for a swapped file.
        Bytes Normal = Image;
        if (Swapped) {
            test::SwapPairs(Normal);
        }
        // The last two of the 524288 checked bytes hold the sum, high byte first in normal order.
        const std::string Sum = Format("%4.4X", unsigned{SumAt(Normal, 524286, 524287)});
        Lines Expected{"Performing CRC check with CHECKSIZE = 524288 bytes.",
                       "Existing CRC: " + Sum};
        // The swap notice falls between the existing and the calculated sum, and appears only for
        // a swapped file.
        if (Swapped) {
            Expected.push_back("Byte-swapping applied to data.");
        }
        Expected.push_back("Calculated CRC: " + Sum);
        Expected.push_back("CRC is already correct.");
        EXPECT_EQ(Result.CheckLines, Expected);
        EXPECT_EQ(Result.Verdict, CheckOutcome::SumsCorrect);
        EXPECT_EQ(Result.Writes, 0);
    }
}

// A repair changes only the two sum bytes, in the file's own byte order, and holds on a rerun.
TEST(WholeImage, WrongSumIsRepairedInTheFilesOwnByteOrder) {
    // High and Low are the sum's offsets in the file as it lies. Swapping trades them, so a
    // swapped 512 KB image has its high byte at 524287 and its low byte at 524286.
    struct Case {
        Layout Kind;
        bool Swapped;
        std::size_t High, Low;
    };
    for (const Case& C :
         {Case{Layout::Tos4, false, 524286, 524287}, Case{Layout::Tos4, true, 524287, 524286},
          Case{Layout::StBook, false, 262142, 262143},
          Case{Layout::StBook, true, 262143, 262142}}) {
        SCOPED_TRACE(C.High);
        const Bytes Right = test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped});
        const Bytes Wrong = test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped, .WrongSums = 1});
        // A wrong ST-Book sum over random bytes is either kind of image: --as settles it.
        const Outcome Result =
            Check(Wrong, RepairMode::Repair,
                  C.Kind == Layout::StBook ? Reading::AsStBook : Reading::FromBytes);
        // The calculated sum is read from the right image in the file's own order, so it is the
        // value the check must both report and write back.
        const std::string Calculated = Format("%4.4X", unsigned{SumAt(Right, C.High, C.Low)});
        // Four lines are needed so that the last three can be indexed as the calculated sum, the
        // mismatch notice and the save notice.
        ASSERT_GE(Result.CheckLines.size(), 4u);
        EXPECT_EQ(Result.CheckLines[Result.CheckLines.size() - 3], "Calculated CRC: " + Calculated);
        EXPECT_EQ(Result.CheckLines[Result.CheckLines.size() - 2], "CRC mismatch! Fixing...");
        EXPECT_EQ(Result.CheckLines.back(), "File successfully updated and saved.");
        EXPECT_EQ(Result.Verdict, CheckOutcome::SumsRepaired);
        // Equality with Right shows that only the two sum bytes changed, and that they went in the
        // file's own byte order.
        EXPECT_EQ(Result.File, Right);
        // A second check in the default mode must find nothing to repair.
        EXPECT_EQ(Check(Result.File).Verdict, CheckOutcome::SumsCorrect);
    }
}

// Bytes 262144 and 524287 both lie past the first 262144 bytes. Flipping them leaves the verdict
// correct, so the ST-Book sum covers only the first half.
TEST(WholeImage, StBookSumIgnoresTheSecondHalf) {
    Bytes Image = test::MakeImage({.Kind = Layout::StBook});
    Image[262144] ^= 0xFF;
    Image[524287] ^= 0xFF;
    EXPECT_EQ(Check(Image).Verdict, CheckOutcome::SumsCorrect);
}

TEST(WholeImage, SumsShowFourDigits) {
    // Find an image whose calculated sum is below 0x1000 (one in sixteen), then store 0000 in
    // it.
    bool Found = false;
    // Minor varies the image's contents until the calculated sum's high byte is below 0x10. It
    // tries at most 256 values and stops at the first hit.
    for (int Minor = 0; Minor < 256 && !Found; ++Minor) {
        Bytes Image =
            test::MakeImage({.Kind = Layout::Tos4, .Minor = static_cast<std::uint8_t>(Minor)});
        // A high byte of 0x10 or more means a sum of at least 0x1000, which has no leading zero to
        // show padding.
        if (Image[524286] >= 0x10) {
            continue;
        }
        const std::string Calculated = Format("%4.4X", unsigned{SumAt(Image, 524286, 524287)});
        // Zeroing both sum bytes makes the stored sum 0000, which also tests padding of the
        // existing value.
        Image[524286] = Image[524287] = 0;
        const Outcome Result = Check(Image);
        EXPECT_EQ(Result.CheckLines[1], "Existing CRC: 0000");
        EXPECT_EQ(Result.CheckLines[2], "Calculated CRC: " + Calculated);
        // A leading '0' proves the calculated sum is padded to four digits rather than printed
        // with three.
        EXPECT_EQ(Calculated[0], '0');
        Found = true;
    }
    EXPECT_TRUE(Found);
}

TEST(Interleaved, RightSumsAreLeftAlone) {
    for (const Layout Kind : {Layout::TwoLane, Layout::FourLane}) {
        const Outcome Result = Check(test::MakeImage({.Kind = Kind}));
        EXPECT_EQ(Result.CheckLines.back(), "CRC is already correct.");
        // The line count is one sum line per lane plus the verdict: 2 + 1 for two lanes, 4 + 1 for
        // four.
        EXPECT_EQ(Result.CheckLines.size(), Kind == Layout::TwoLane ? 3u : 5u);
        EXPECT_EQ(Result.Writes, 0);
    }
}

TEST(Interleaved, OnlyTheOddLaneWrong) {
    const Bytes Right = test::MakeImage({.Kind = Layout::TwoLane});
    // Bit 1 of WrongSums spoils only lane 1, the odd one.
    const Bytes Wrong = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b10});
    const Outcome Result = Check(Wrong);
    // Each lane's sum ends the lane. The even lane's high and low bytes are at 0x3FFFC and
    // 0x3FFFE, and the odd lane's are at 0x3FFFD and 0x3FFFF.
    const std::uint16_t Even = SumAt(Right, 0x3FFFC, 0x3FFFE);
    const std::uint16_t Odd = SumAt(Right, 0x3FFFD, 0x3FFFF);
    // The even lane shows equal sums and gets no mismatch line. The odd lane shows the wrong
    // stored value beside the right one.
    EXPECT_EQ(Result.CheckLines, (Lines{SumLine("Even half", Even, Even),
                                        SumLine("Odd half", SumAt(Wrong, 0x3FFFD, 0x3FFFF), Odd),
                                        "CRC mismatch for Odd half! Fixing...",
                                        "File successfully updated and saved."}));
    // Only the odd lane's two sum bytes may change.
    EXPECT_EQ(test::DiffOffsets(Wrong, Result.File), (std::vector<std::size_t>{0x3FFFD, 0x3FFFF}));
    EXPECT_EQ(Result.File, Right);
    EXPECT_EQ(Result.Writes, 1);  // from the lane's high byte to its low byte, in one write
}

TEST(Interleaved, EveryWrongLaneIsNamedInOrderAndTheFileWrittenOnce) {
    struct Case {
        Layout Kind;
        unsigned WrongSums;
        Lines Mismatches;
    };
    const std::vector<Case> Cases{
        {Layout::TwoLane,
         0b11,
         {"CRC mismatch for Even half! Fixing...", "CRC mismatch for Odd half! Fixing..."}},
        {Layout::FourLane,
         0b1111,
         {"CRC mismatch for First quarter! Fixing...", "CRC mismatch for Second quarter! Fixing...",
          "CRC mismatch for Third quarter! Fixing...",
          "CRC mismatch for Fourth quarter! Fixing..."}},
        {Layout::FourLane, 0b0100, {"CRC mismatch for Third quarter! Fixing..."}},
    };
    for (const Case& C : Cases) {
        const Bytes Right = test::MakeImage({.Kind = C.Kind});
        const Outcome Result = Check(test::MakeImage({.Kind = C.Kind, .WrongSums = C.WrongSums}));
        // The first Lanes lines are the per-lane sum lines. What follows is one mismatch line per
        // wrong lane in lane order, then a single save line.
        const std::size_t Lanes = C.Kind == Layout::TwoLane ? 2 : 4;
        Lines Expected(Result.CheckLines.begin() + static_cast<std::ptrdiff_t>(Lanes),
                       Result.CheckLines.end());
        Lines Want = C.Mismatches;
        Want.push_back("File successfully updated and saved.");
        EXPECT_EQ(Expected, Want);
        EXPECT_EQ(Result.File, Right);
        // However many lanes are wrong, all repairs go out in one write.
        EXPECT_EQ(Result.Writes, 1);
        EXPECT_EQ(Check(Result.File).Verdict, CheckOutcome::SumsCorrect);
    }
}

TEST(Interleaved, LanesAreEveryFourthByteNotQuarters) {
    Bytes Image = test::MakeImage({.Kind = Layout::FourLane});
    Image[4001] ^= 0x01;  // in the image's first quarter, but lane 1's
    // With CheckOnly the mismatch is reported as SumsWrong and nothing is written. 4001 % 4 = 1
    // puts the byte in lane 1, named Second quarter, even though offset 4001 is in the image's
    // first quarter.
    const Outcome Result = Check(Image, RepairMode::CheckOnly);
    EXPECT_EQ(Result.Verdict, CheckOutcome::SumsWrong);
    // There are four lane lines and one mismatch line, which has no "Fixing..." because this is
    // check-only.
    EXPECT_EQ(Result.CheckLines.size(), 5u);
    EXPECT_EQ(Result.CheckLines.back(), "CRC mismatch for Second quarter!");
    EXPECT_EQ(Result.Writes, 0);
}

// Swapped lane images are checked in their present order: the lanes trade names, and the file
// keeps its byte order.
TEST(Interleaved, ByteSwappedImagesKeepTheirOrder) {
    for (const Layout Kind : {Layout::TwoLane, Layout::FourLane}) {
        const Bytes Right = test::MakeImage({.Kind = Kind, .Swapped = true});
        // Lane 0 wrong in normal order is the second lane of the swapped file.
        const Bytes Wrong = test::MakeImage({.Kind = Kind, .Swapped = true, .WrongSums = 0b1});
        const Outcome Result = Check(Wrong);
        const std::size_t Lanes = Kind == Layout::TwoLane ? 2 : 4;
        // Swapping pairs moves lane 0's bytes to odd offsets. With two lanes it is reported as Odd
        // half; with four, lanes 0 and 1 trade places, so it is reported as Second quarter.
        EXPECT_EQ(Result.CheckLines[Lanes], Kind == Layout::TwoLane
                                                ? "CRC mismatch for Odd half! Fixing..."
                                                : "CRC mismatch for Second quarter! Fixing...");
        // Equality with the swapped Right shows the repair kept the file's swapped order.
        EXPECT_EQ(Result.File, Right);
    }
}

TEST(CheckOnly, ReportsWithoutFixingAndWritesNothing) {
    const Bytes Wrong = test::MakeImage({.Kind = Layout::Tos4, .Swapped = true, .WrongSums = 1});
    const Outcome Result = Check(Wrong, RepairMode::CheckOnly);
    // In check-only mode the mismatch line carries no "Fixing...", and the file's bytes stay as
    // they were.
    EXPECT_EQ(Result.CheckLines.back(), "CRC mismatch!");
    EXPECT_EQ(Result.Verdict, CheckOutcome::SumsWrong);
    EXPECT_EQ(Result.Writes, 0);
    EXPECT_EQ(Result.File, Wrong);
}

}  // namespace
}  // namespace quorvex
