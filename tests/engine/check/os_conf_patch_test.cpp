// A change of country or video writes os_conf's low byte and the sums that cover it, and no
// other: a wrong sum elsewhere leaves the file alone, and every state that a cut leaves is
// completed by the same change run again.
#include "engine/check/os_conf_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

const OsConfChange France{.Country = 2, .Pal = std::nullopt};
const OsConfChange Ntsc{.Country = std::nullopt, .Pal = false};

struct Changed {
    std::optional<CheckOutcome> Outcome;  // nothing when it was refused
    std::string Error;
    Bytes File;
};

Changed Change(Bytes File, const OsConfChange& Asked, Reading As = Reading::FromBytes) {
    MemoryStream Stream(std::move(File));
    test::RecordingLog Log;
    Changed Result;
    Result.Error = test::ErrorMessage([&] {
                       Result.Outcome =
                           ChangeOsConf(Stream, "a.img", Asked, Log, RepairMode::Repair, As);
                   }).value_or("");
    Result.File = Stream.Content();
    return Result;
}

CheckOutcome CheckOnly(Bytes File) {
    MemoryStream Stream(std::move(File));
    test::RecordingLog Log;
    return ProcessImage(Stream, "a.img", Log, RepairMode::CheckOnly);
}

// os_conf's low byte holds the country and the video standard; the machine's odd lane holds
// it, which a byte-swapped file stores first (WrongSums counts the machine's lanes). France
// and PAL is what every image here says already, so only a cut change could have left the sum
// over that byte wrong.
TEST(ChangeOsConf, CompletesOnlyTheSumThatCoversTheByteItWrites) {
    const test::HeaderFields FrancePal{.Conf = 0x0005};
    const test::HeaderFields Germany{.Conf = 0x0003};
    const struct {
        const char* Name;
        test::ImageSpec Image;
        OsConfChange Asked;
        bool Completed;  // else left alone as wrong
    } Rows[] = {
        {"two lanes, the even one wrong",
         {.Kind = Layout::TwoLane, .WrongSums = 0b01, .Header = FrancePal},
         France,
         false},
        {"two lanes, the odd one wrong",
         {.Kind = Layout::TwoLane, .WrongSums = 0b10, .Header = FrancePal},
         France,
         true},
        {"two lanes swapped, the machine's even one wrong",
         {.Kind = Layout::TwoLane, .Swapped = true, .WrongSums = 0b01, .Header = FrancePal},
         France,
         false},
        {"two lanes swapped, the machine's odd one wrong",
         {.Kind = Layout::TwoLane, .Swapped = true, .WrongSums = 0b10, .Header = FrancePal},
         France,
         true},
        {"two lanes, both wrong",
         {.Kind = Layout::TwoLane, .WrongSums = 0b11, .Header = FrancePal},
         France,
         false},
        {"four lanes, the second wrong, a video change",
         {.Kind = Layout::FourLane, .WrongSums = 0b0010, .Header = test::HeaderFields{.Conf = 4}},
         Ntsc,
         true},
        {"four lanes, the third wrong",
         {.Kind = Layout::FourLane, .WrongSums = 0b0100, .Header = FrancePal},
         France,
         false},
        {"four lanes swapped, the first wrong",
         {.Kind = Layout::FourLane, .Swapped = true, .WrongSums = 0b0001, .Header = FrancePal},
         France,
         false},
        {"one sum over the image",
         {.Kind = Layout::Tos4, .WrongSums = 1, .Header = FrancePal},
         France,
         true},
        {"one sum, another country",
         {.Kind = Layout::Tos4, .WrongSums = 1, .Header = Germany},
         France,
         false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const Bytes File = test::MakeImage(Row.Image);
        const Changed Result = Change(File, Row.Asked);
        EXPECT_EQ(Result.Error, "");
        if (!Row.Completed) {
            EXPECT_EQ(Result.Outcome, CheckOutcome::SumsWrong);
            EXPECT_EQ(Result.File, File);
            continue;
        }
        EXPECT_EQ(Result.Outcome, CheckOutcome::HeaderChangedSumsRepaired);
        EXPECT_EQ(CheckOnly(Result.File), CheckOutcome::SumsCorrect);
        // Only the sum is written: the image is the one built with it right.
        test::ImageSpec Right = Row.Image;
        Right.WrongSums = 0;
        EXPECT_EQ(Result.File, test::MakeImage(Right));
    }
}

// An image stream that keeps each write and where the flushes between them came.
class RecordingStream : public MemoryStream {
  public:
    using MemoryStream::MemoryStream;
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Written) override {
        Writes.back().push_back({Offset, {Written.begin(), Written.end()}});
        return MemoryStream::WriteAt(Offset, Written);
    }
    void Flush() override { Writes.emplace_back(); }
    // The writes between one flush and the next.
    std::vector<std::vector<std::pair<std::int64_t, Bytes>>> Writes{{}};
};

// Every state that a power cut can leave of Old under the writes: the writes flushed before
// it, and of those after the last flush any subset, in any order.
std::vector<Bytes> CutStates(const Bytes& Old, const RecordingStream& Run) {
    std::vector<Bytes> States;
    Bytes Flushed = Old;
    for (const auto& Unsynced : Run.Writes) {
        for (unsigned Subset = 0; Subset < 1u << Unsynced.size(); ++Subset) {
            Bytes State = Flushed;
            for (std::size_t K = 0; K < Unsynced.size(); ++K) {
                if ((Subset >> K & 1u) != 0) {
                    std::copy(Unsynced[K].second.begin(), Unsynced[K].second.end(),
                              State.begin() + Unsynced[K].first);
                }
            }
            States.push_back(std::move(State));
        }
        for (const auto& [Offset, New] : Unsynced) {
            std::copy(New.begin(), New.end(), Flushed.begin() + Offset);
        }
    }
    return States;
}

Bytes Followed(Bytes First, const Bytes& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

Bytes Swapped(Bytes File) {
    test::SwapPairs(File);
    return File;
}

// The change of a file that holds two images writes four regions, each flushed before the next;
// whatever of them a cut lets through, the file is read as the same two images, and the same
// change run again gives exactly the file that the uninterrupted change gives. Where the bytes
// cannot tell the two readings of a file apart after a cut, nothing is written and the refusal
// says so; the reading given by hand then completes it.
TEST(ChangeOsConf, EveryStateACutLeavesIsCompletedByTheSameChangeRunAgain) {
    const test::HeaderFields GermanyPal{.Conf = 0x0003};
    const Bytes First =
        test::MakeImage({.Kind = Layout::TwoLane, .Minor = 6, .Header = GermanyPal});
    const Bytes Second =
        test::MakeImage({.Kind = Layout::TwoLane, .Minor = 5, .Header = GermanyPal, .Seed = 7});
    const Bytes TwoImages = Followed(First, Second), Doubled = Followed(First, First);
    const Bytes Book = test::MakeImage({.Kind = Layout::StBook, .Minor = 6, .Header = GermanyPal});
    const Bytes Padded = Followed(First, Bytes(test::Size256K, 0xFF));
    const struct {
        const char* Name;
        Bytes File;
        Reading Settles;  // how a state that the bytes cannot tell is read by hand
    } Rows[] = {
        {"two images", TwoImages, Reading::FromBytes},
        {"two images, swapped", Swapped(TwoImages), Reading::FromBytes},
        {"a doubled image", Doubled, Reading::FromBytes},
        {"a doubled image, swapped", Swapped(Doubled), Reading::FromBytes},
        {"an ST-Book image", Book, Reading::AsStBook},
        {"an image followed by fill", Padded, Reading::As256K},
    };
    for (const auto& Row : Rows) {
        for (const OsConfChange& Asked : {France, Ntsc}) {
            SCOPED_TRACE(testing::Message()
                         << Row.Name << (Asked.Country ? ", country" : ", video"));
            RecordingStream Whole(Row.File);
            test::RecordingLog Log;
            ASSERT_EQ(ChangeOsConf(Whole, "a.img", Asked, Log), CheckOutcome::HeaderChanged);
            const Bytes& New = Whole.Content();
            const ImageContent Held = DecideContentQuietly(Row.File);
            std::size_t Told = 0;
            for (const Bytes& State : CutStates(Row.File, Whole)) {
                SCOPED_TRACE(testing::Message() << "state " << Told++);
                std::optional<ImageContent> Read;
                const std::optional<std::string> Refused =
                    test::ErrorMessage([&] { Read.emplace(DecideContentQuietly(State)); });
                if (Read) {
                    EXPECT_EQ(Read->ImageStarts(), Held.ImageStarts());
                    EXPECT_EQ(Read->LaneCount, Held.LaneCount);
                    // Called correct only where every sum of what it held is right.
                    const std::vector<SumEntry> Sums = SumsAt(Held, State);
                    EXPECT_EQ(CheckOnly(State) == CheckOutcome::SumsCorrect,
                              std::none_of(Sums.begin(), Sums.end(),
                                           [](const SumEntry& Sum) { return Sum.Wrong(); }));
                    const Changed Rerun = Change(State, Asked);
                    EXPECT_EQ(Rerun.Error, "");
                    EXPECT_TRUE(Rerun.File == New);
                    continue;
                }
                // Refused, and the reading given by hand completes it.
                ASSERT_NE(Row.Settles, Reading::FromBytes) << *Refused;
                EXPECT_NE(Refused->find("cannot be told, so nothing is written"),
                          std::string::npos);
                const Changed Unchanged = Change(State, Asked);
                EXPECT_FALSE(Unchanged.Outcome.has_value());
                EXPECT_TRUE(Unchanged.File == State);
                EXPECT_TRUE(Change(State, Asked, Row.Settles).File == New);
            }
            EXPECT_GE(Told, 3u);
        }
    }
}

}  // namespace
}  // namespace quorvex
