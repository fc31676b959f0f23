// Inspection, routing and refusals of ProcessImage, on images held in memory.
#include "engine/check/process.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/crc/crc16.h"
#include "engine/crc/crc16_forms.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::RecordingLog;
using Lines = std::vector<std::string>;

// What one in-memory run leaves: the log lines, the text of any error thrown, the file's final
// bytes and how many writes reached it. The write count is what lets refusals be shown to write
// nothing.
struct RunResult {
    Lines Log;
    std::string Error;  // empty when the run ended without one
    Bytes File;
    int Writes = 0;
};

// The image is held in a MemoryStream always named tos.img, which is why Header can fix its second
// line. A thrown error is kept as text instead of ending the test, and the log and file are read
// back after it.
RunResult Process(Bytes Image, RepairMode Mode = RepairMode::Repair,
                  Reading As = Reading::FromBytes) {
    MemoryStream File(std::move(Image));
    RecordingLog Log;
    RunResult Result;
    Result.Error =
        test::ErrorMessage([&] { ProcessImage(File, "tos.img", Log, Mode, As); }).value_or("");
    Result.Log = Log.Lines;
    Result.File = File.Content();
    Result.Writes = File.WriteCount();
    return Result;
}

// These are the three lines logged before any byte of the file is looked at: an empty line, the
// name and the size. For example, an empty file gets Header(0) and nothing more.
Lines Header(std::size_t Size) {
    return {"", "File name: tos.img", "File size: " + std::to_string(Size) + " bytes"};
}

Lines Concat(Lines Head, const Lines& Tail) {
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

TEST(Routing, ByVersionAndSize) {
    const std::string Tos4 = "Using standard CRC check with CHECKSIZE = 512 KB.";
    const std::string StBook = "Using CRC check with CHECKSIZE = 256 KB.";
    const std::string Two = "Splitting data to two parts for separate CRC checks.";
    const std::string Four = "Splitting data to four parts for separate CRC checks.";
    const std::string NotSwapped = "Byte order: Not swapped.";
    const std::string Swapped = "Byte order: Swapped.";
    const std::string Unsupported = "Unsupported TOS version or file size!";
    const std::string Whole512 = "Performing CRC check with CHECKSIZE = 524288 bytes.";
    const std::string Whole256 = "Performing CRC check with CHECKSIZE = 262144 bytes.";
    struct Row {
        Bytes Start;
        std::size_t Size;
        std::string ByteOrder, Route, Next;
    };
    // Each row gives the first four bytes, the file size, and the lines expected for byte order,
    // route and the next step. Bytes 0 and 1 are 0x60 0x2E read straight and 0x2E 0x60 swapped.
    // The version's major and minor follow in the same order, so a swapped 6, 2 reads as 2.06 and
    // 4, 0x92 as 4.146. A TOS 2.x header at 512 KB takes the ST-Book route, checked over 256 KB.
    // TOS 4.x, 3.x or 1.x at 256 KB is unsupported.
    const std::vector<Row> Rows{
        {{0x60, 0x2E, 4, 4},
         524288,
         NotSwapped,
         "TOS version 4.04 detected with size 524288. " + Tos4,
         Whole512},
        {{0x2E, 0x60, 4, 4},
         524288,
         Swapped,
         "TOS version 4.04 detected with size 524288. " + Tos4,
         Whole512},
        {{0x60, 0x2E, 2, 8},
         524288,
         NotSwapped,
         "ST-Book TOS version 2.08 detected with size 524288. " + StBook,
         Whole256},
        {{0x60, 0x2E, 2, 6},
         524288,
         NotSwapped,
         "ST-Book TOS version 2.06 detected with size 524288. " + StBook,
         Whole256},
        {{0x60, 0x2E, 2, 6},
         262144,
         NotSwapped,
         "TOS version 2.06 detected with size 262144. " + Two,
         "Even half CRC: "},
        {{0x2E, 0x60, 6, 2},
         262144,
         Swapped,
         "TOS version 2.06 detected with size 262144. " + Two,
         "Even half CRC: "},
        {{0x60, 0x2E, 3, 6},
         524288,
         NotSwapped,
         "TOS version 3.06 detected with size 524288. " + Four,
         "First quarter CRC: "},
        {{0x60, 0x2E, 4, 0x92},
         524288,
         NotSwapped,
         "TOS version 4.146 detected with size 524288. " + Tos4,
         Whole512},
        {{0x60, 0x2E, 4, 4}, 262144, NotSwapped, Unsupported, ""},
        {{0x60, 0x2E, 3, 6}, 262144, NotSwapped, Unsupported, ""},
        {{0x60, 0x2E, 1, 4}, 262144, NotSwapped, Unsupported, ""},
        {{0x2E, 0x60, 4, 3},
         524288,
         Swapped,
         "TOS version 3.04 detected with size 524288. " + Four,
         "First quarter CRC: "},
    };
    for (const Row& R : Rows) {
        Bytes Image = test::MakeRaw(R.Size, {});
        // Only these four bytes are set by the row; they overwrite the start of a raw image of the
        // row's size.
        std::copy(R.Start.begin(), R.Start.end(), Image.begin());
        // Random bytes under a TOS 2.x header of 512 KB are either kind: --as settles it.
        const bool EitherKind = R.Start[2] == 2 && R.Size == 524288;
        const RunResult Result =
            Process(Image, RepairMode::Repair, EitherKind ? Reading::AsStBook : Reading::FromBytes);
        SCOPED_TRACE(R.Route);
        ASSERT_GE(Result.Log.size(), 5u);
        EXPECT_EQ(Result.Log[3], "First 4 bytes of data: " + BytesToHex(R.Start, 4));
        EXPECT_EQ(Result.Log[4], R.ByteOrder);
        if (R.Next.empty()) {
            EXPECT_EQ(Result.Error, R.Route);
            EXPECT_EQ(Result.Log.size(), 5u);
        } else {
            ASSERT_GE(Result.Log.size(), 7u);
            EXPECT_EQ(Result.Log[5], R.Route);
            EXPECT_EQ(Result.Log[6].substr(0, R.Next.size()), R.Next);
        }
    }
}

// What a processor with fewer instructions than this one runs: checks that take the portable
// form alone, or the 128-bit fold of one without AVX-512 as the fastest, and so on up to this
// processor's own. Each finds the right sums right and writes the bit loop's sums over wrong
// ones, in every route.
TEST(Routing, EveryRouteChecksAndRepairsWithTheFormsOfEachProcessor) {
    using test::Layout;
    // Each route is given as a right image, the WrongSums bits to break, and the reading that
    // route needs. The ST-Book image is read with AsStBook, like the random ST-Book rows above.
    const struct {
        test::ImageSpec Right;
        unsigned Wrong;
        Reading As;
    } Routes[] = {
        {{.Kind = Layout::Tos4}, 1, Reading::FromBytes},
        {{.Kind = Layout::Tos4, .Swapped = true}, 1, Reading::FromBytes},
        {{.Kind = Layout::StBook}, 1, Reading::AsStBook},
        {{.Kind = Layout::TwoLane}, 0b10, Reading::FromBytes},
        {{.Kind = Layout::FourLane}, 0b1001, Reading::FromBytes},
    };
    const std::span<const Crc16Form* const> Forms = Crc16FormsOfThisCpu();
    for (std::size_t Count = 1; Count <= Forms.size(); ++Count) {
        // Count runs from 1 to every form this processor has. Within this scope the engine is held
        // to the first Count forms, and the trace names the fastest of them, the one the checks
        // use.
        const ScopedCrc16Forms Fewer(Forms.first(Count));
        SCOPED_TRACE(FastestCrc16Form().Name);
        for (const auto& Route : Routes) {
            const Bytes Right = test::MakeImage(Route.Right);
            test::ImageSpec Broken = Route.Right;
            Broken.WrongSums = Route.Wrong;
            MemoryStream Checked(Right), Repaired(test::MakeImage(Broken));
            RecordingLog Log;
            EXPECT_EQ(ProcessImage(Checked, "tos.img", Log, RepairMode::Repair, Route.As),
                      CheckOutcome::SumsCorrect);
            EXPECT_EQ(ProcessImage(Repaired, "tos.img", Log, RepairMode::Repair, Route.As),
                      CheckOutcome::SumsRepaired);
            // The right copy must be found correct without a single write, and the broken copy
            // repaired into exactly the right image.
            EXPECT_EQ(Checked.WriteCount(), 0);
            EXPECT_TRUE(Repaired.Content() == Right);
        }
    }
}

TEST(Refusals, LinesBeforeTheError) {
    const std::string SizeError =
        "Unsupported file size. Only 512 KB and 256 KB images are supported.";
    const std::string ByteOrderError = "Invalid file format. Unable to determine byte order.";
    struct Row {
        Bytes Image;
        Lines Log;
        std::string Error;
    };
    const Bytes EmuTos = test::WithEmuTosMarker(test::MakeRaw(524288, {0x00, 0x00, 4, 4}));
    // A 196608-byte file whose header names a later TOS gets its own cut-short message, while one
    // with an unknown start gets the plain size error. So do an empty file and one a byte over 512
    // KB. All these stop after Header's lines. Starts of 60 2F and 60 60 match neither byte order,
    // and the EmuTOS row is refused only after its marker is logged.
    const std::vector<Row> Rows{
        // TOS 1.x's size with a later header: a dump cut short.
        {test::MakeRaw(196608, {0x60, 0x2E, 4, 4}), Header(196608),
         "The header says TOS 4.04, but the file has 196608 bytes, the size of a TOS 1.x ROM: "
         "it is a dump cut short, not a whole image."},
        {test::MakeRaw(196608, {0x12, 0x34, 4, 4}), Header(196608), SizeError},
        {Bytes{}, Header(0), SizeError},
        {test::MakeRaw(524289, {0x60, 0x2E, 4, 4}), Header(524289), SizeError},
        {test::MakeRaw(524288, {0x60, 0x2F, 4, 4}),
         Concat(Header(524288), {"First 4 bytes of data: 60 2F 04 04"}), ByteOrderError},
        {test::MakeRaw(524288, {0x60, 0x60, 4, 4}),
         Concat(Header(524288), {"First 4 bytes of data: 60 60 04 04"}), ByteOrderError},
        {EmuTos,
         Concat(Header(524288),
                {"First 4 bytes of data: 00 00 04 04", "ETOS marker detected at bytes 44-47."}),
         "EmuTOS images have no control sum."},
    };
    for (const Row& R : Rows) {
        const RunResult Result = Process(R.Image);
        EXPECT_EQ(Result.Log, R.Log);
        EXPECT_EQ(Result.Error, R.Error);
        // No refusal reaches the file with a write.
        EXPECT_EQ(Result.Writes, 0);
    }
}

TEST(Refusals, ByteSwappedEmuTosMarkerIsNotRecognised) {
    Bytes Image = test::MakeImage({.Kind = test::Layout::Tos4, .Swapped = true});
    // The marker is written with each byte pair swapped, at the offset the marker row above
    // reports. In a swapped image it is not taken as EmuTOS, and the run goes on without an error.
    std::copy_n("TESO", 4, Image.begin() + 44);
    const RunResult Result = Process(Image);
    ASSERT_GE(Result.Log.size(), 5u);
    EXPECT_EQ(Result.Log[4], "Byte order: Swapped.");
    EXPECT_EQ(Result.Error, "");
}

// A file that delivers fewer bytes than its size claims.
class ShortReadStream : public MemoryStream {
  public:
    using MemoryStream::MemoryStream;
    // The stream claims 262144 bytes, a supported size, while holding 1000. The size check
    // therefore passes and the read comes up short.
    std::int64_t Size() override { return 262144; }
};

TEST(Refusals, ShortReadIsAReadError) {
    ShortReadStream File(Bytes(1000));
    RecordingLog Log;
    EXPECT_EQ(test::ErrorMessage<ImageError>([&] { ProcessImage(File, "x.img", Log); }),
              "Error reading file!");
    // Only Header's three lines come before the read error.
    EXPECT_EQ(Log.Lines.size(), 3u);
}

class HugeStream : public MemoryStream {
  public:
    HugeStream() : MemoryStream(Bytes{}) {}
    // 2147483648 is 2^31, so no content is needed: the size alone is refused.
    std::int64_t Size() override { return 2147483648; }
};

TEST(Refusals, TwoGibibytesIsARangeErrorBeforeAnyLine) {
    HugeStream File;
    RecordingLog Log;
    EXPECT_THROW(ProcessImage(File, "big.img", Log), RangeCheckError);
    // Unlike the other refusals, the range error comes before even Header's lines are logged.
    EXPECT_TRUE(Log.Lines.empty());
}

}  // namespace
}  // namespace quorvex
