// The repair through a fault-injecting stream: only the sum bytes are written, the image ends
// either untouched or correctly repaired, and a success line stands only for bytes that are
// safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chips.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

enum class Fault { None, NoProgress, InputOutput, DiskFull, FlushFails };

// Takes one byte a write, so that every repair is made of several writes, and fails the way it
// is told to at one write (FailingWrite, counted from 0) or at the flush. The writes after the
// failing one succeed again, as after a transient error.
class FaultyStream : public MemoryStream {
  public:
    FaultyStream(Bytes Image, Fault Kind, int FailingWrite)
        : MemoryStream(std::move(Image)), Kind_(Kind), FailingWrite_(FailingWrite) {}

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Chunk) override {
        if (Calls_++ == FailingWrite_) {
            switch (Kind_) {
                case Fault::NoProgress:
                    return 0;
                case Fault::InputOutput:
                    throw StreamWriteError("Input/output error");
                case Fault::DiskFull:
                    throw StreamWriteError("No space left on device");
                default:
                    break;
            }
        }
        return MemoryStream::WriteAt(Offset, Chunk.first(std::min<std::size_t>(Chunk.size(), 1)));
    }

    void Flush() override {
        if (Kind_ == Fault::FlushFails) {
            throw StreamWriteError("Input/output error\r\n");
        }
    }

  private:
    Fault Kind_;
    int FailingWrite_;
    int Calls_ = 0;
};

const char* ExpectedMessage(Fault Kind) {
    switch (Kind) {
        case Fault::NoProgress:
            return "Stream write error";
        case Fault::DiskFull:
            return "Stream write error: No space left on device";
        default:
            return "Stream write error: Input/output error";
    }
}

struct LayoutCase {
    Layout Kind;
    bool Swapped;
    unsigned WrongSums;
    // The bytes from the first byte of a wrong sum to the last, at the end of the region: the
    // one write of a repair, which this stream takes one byte at a time.
    std::size_t SumBytes;
};

constexpr LayoutCase Layouts[] = {
    {Layout::Tos4, false, 1, 2},
    {Layout::StBook, true, 1, 2},
    {Layout::TwoLane, false, 0b10, 3},
    {Layout::FourLane, true, 0b0101, 7},
};

// A wrong ST-Book sum over random bytes is either kind of image: --as settles it.
Reading ReadingOf(Layout Kind) {
    return Kind == Layout::StBook ? Reading::AsStBook : Reading::FromBytes;
}

bool HasSuccessLine(const test::RecordingLog& Log) {
    return std::find(Log.Lines.begin(), Log.Lines.end(), "File successfully updated and saved.") !=
           Log.Lines.end();
}

TEST(Repair, WritesOnlyTheSumBytesAndContinuesShortWrites) {
    for (const LayoutCase& C : Layouts) {
        const Bytes Wrong =
            test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped, .WrongSums = C.WrongSums});
        FaultyStream File(Wrong, Fault::None, -1);
        test::RecordingLog Log;
        EXPECT_EQ(ProcessImage(File, "tos.img", Log, RepairMode::Repair, ReadingOf(C.Kind)),
                  CheckOutcome::SumsRepaired);
        EXPECT_EQ(File.Content(), test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped}));
        EXPECT_EQ(File.BytesWritten(), C.SumBytes);
        EXPECT_EQ(File.WriteCount(), static_cast<int>(C.SumBytes));
        EXPECT_TRUE(HasSuccessLine(Log));
    }
}

TEST(Repair, AFailureAnywhereLeavesTheImageWholeAndLogsNoSuccess) {
    for (const LayoutCase& C : Layouts) {
        const Bytes Wrong =
            test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped, .WrongSums = C.WrongSums});
        const Bytes Right = test::MakeImage({.Kind = C.Kind, .Swapped = C.Swapped});
        for (const Fault Kind :
             {Fault::NoProgress, Fault::InputOutput, Fault::DiskFull, Fault::FlushFails}) {
            const int LastWrite = Kind == Fault::FlushFails ? 0 : static_cast<int>(C.SumBytes);
            for (int FailingWrite = 0; FailingWrite < LastWrite || FailingWrite == 0;
                 ++FailingWrite) {
                SCOPED_TRACE(testing::Message()
                             << "layout " << static_cast<int>(C.Kind) << ", fault "
                             << static_cast<int>(Kind) << " at write " << FailingWrite);
                FaultyStream File(Wrong, Kind, FailingWrite);
                test::RecordingLog Log;
                EXPECT_EQ(test::ErrorMessage<StreamWriteError>([&] {
                              ProcessImage(File, "tos.img", Log, RepairMode::Repair,
                                           ReadingOf(C.Kind));
                          }),
                          ExpectedMessage(Kind));
                EXPECT_FALSE(HasSuccessLine(Log));
                // A flush that fails leaves the new sums in place, unconfirmed; a failed write
                // has its partial sums put back.
                EXPECT_EQ(File.Content(), Kind == Fault::FlushFails ? Right : Wrong);
            }
        }
    }
}

// The chips of a chip set, kept by the test; the set gets views of them.
std::vector<std::unique_ptr<ImageStream>> ViewsOf(
    const std::vector<std::unique_ptr<FaultyStream>>& Chips) {
    std::vector<std::unique_ptr<ImageStream>> Views;
    for (const auto& Chip : Chips) {
        Views.push_back(std::make_unique<LentStream>(*Chip));
    }
    return Views;
}

const std::vector<std::string> ChipNames{"tos_0.bin", "tos_1.bin", "tos_2.bin", "tos_3.bin"};

// Each chip takes its sum one byte a write as well: whichever chip of a wrong sum fails, at
// whichever of its writes or at its flush, the chips together hold the old sums or, after a
// failed flush, the new ones. The chips of right sums take no write and no flush.
TEST(Repair, AFailureInAnyChipLeavesTheChipSetWhole) {
    const Bytes Wrong = test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b0110});
    const Bytes Right = test::MakeImage({.Kind = Layout::FourLane});
    for (const std::size_t FailingChip : {std::size_t{1}, std::size_t{2}}) {
        for (const Fault Kind : {Fault::InputOutput, Fault::NoProgress, Fault::FlushFails}) {
            // Each chip takes two sum bytes; a flush fails whatever was written.
            const int Writes = Kind == Fault::FlushFails ? 1 : 2;
            for (int FailingWrite = 0; FailingWrite < Writes; ++FailingWrite) {
                SCOPED_TRACE(testing::Message()
                             << "chip " << FailingChip << ", fault " << static_cast<int>(Kind)
                             << " at write " << FailingWrite);
                std::vector<std::unique_ptr<FaultyStream>> Chips;
                std::vector<Bytes> Contents = SplitChips(Wrong, 4);
                for (std::size_t K = 0; K < 4; ++K) {
                    Chips.push_back(std::make_unique<FaultyStream>(
                        std::move(Contents[K]), K == FailingChip ? Kind : Fault::None,
                        FailingWrite));
                }
                test::RecordingLog Log;
                EXPECT_EQ(test::ErrorMessage<StreamWriteError>(
                              [&] { ProcessOpenChips(ViewsOf(Chips), ChipNames, Log); }),
                          ExpectedMessage(Kind));
                EXPECT_FALSE(HasSuccessLine(Log));
                std::vector<std::span<const std::uint8_t>> After;
                for (const auto& Chip : Chips) {
                    After.emplace_back(Chip->Content());
                }
                EXPECT_EQ(JoinChips(After), Kind == Fault::FlushFails ? Right : Wrong);
            }
        }
    }
    // A chip whose sum is right is not flushed: its failing flush is never met.
    std::vector<std::unique_ptr<FaultyStream>> Chips;
    std::vector<Bytes> Contents = SplitChips(Wrong, 4);
    for (std::size_t K = 0; K < 4; ++K) {
        Chips.push_back(std::make_unique<FaultyStream>(
            std::move(Contents[K]), K == 0 ? Fault::FlushFails : Fault::None, -1));
    }
    test::RecordingLog Log;
    EXPECT_EQ(ProcessOpenChips(ViewsOf(Chips), ChipNames, Log), CheckOutcome::SumsRepaired);
}

}  // namespace
}  // namespace quorvex
