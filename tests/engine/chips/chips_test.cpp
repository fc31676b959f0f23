// The lane arithmetic between an image and its chips, and a chip set read and repaired as the
// image it makes.
#include "engine/chips/chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chip_set_stream.h"
#include "engine/image/image_content.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// Each byte holds its own offset, so a chip's bytes show where they came from. Values wrap at 256
// because they are uint8_t.
Bytes Counting(std::size_t Size) {
    Bytes Image(Size);
    std::iota(Image.begin(), Image.end(), std::uint8_t{0});
    return Image;
}

// Chip K of N gets bytes K, K+N, K+2N and so on. With 12 bytes and 4 chips, chip 1 is {1, 5, 9}.
TEST(Chips, ChipKHoldsEveryNthByteFromKAndJoinPutsThemBack) {
    const Bytes Image = Counting(12);
    const std::vector<Bytes> Two = SplitChips(Image, 2);
    EXPECT_EQ(Two, (std::vector<Bytes>{{0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}}));
    const std::vector<Bytes> Four = SplitChips(Image, 4);
    EXPECT_EQ(Four, (std::vector<Bytes>{{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}}));
    EXPECT_EQ(JoinChips({Two.begin(), Two.end()}), Image);
    EXPECT_EQ(JoinChips({Four.begin(), Four.end()}), Image);
}

// The ST's six chips are three pairs, one 64 KB after the other, each interleaved from its two:
// hik the even bytes of pair k, lok the odd ones.
TEST(Chips, SixChipsAreThreePairsEachInterleavedFromItsTwo) {
    // The pair is Chip / 2, and the offset is pair * 65536 + Offset * 2 + Chip % 2. For example,
    // {3, 5} gives 65536 + 10 + 1 = 65547, and {5, 32767} gives 131072 + 65534 + 1 = 196607.
    for (const auto& [Place, Offset] : {std::pair{ChipPlace{0, 0}, 0},
                                        {ChipPlace{1, 0}, 1},
                                        {ChipPlace{0, 32767}, 65534},
                                        {ChipPlace{2, 0}, 65536},
                                        {ChipPlace{3, 5}, 65547},
                                        {ChipPlace{5, 32767}, 196607}}) {
        EXPECT_EQ(OffsetInSixChipImage(Place), Offset) << Place.Chip << " " << Place.Offset;
    }
    // Each byte names its pair in its high half and its place in the pair's first 16 bytes.
    Bytes Image(static_cast<std::size_t>(SixChipImageSize));
    for (std::size_t I = 0; I < Image.size(); ++I) {
        // For example, I = 65539 gives 1 * 16 + 3 = 19.
        Image[I] = static_cast<std::uint8_t>(I / 65536 * 16 + I % 16);
    }
    const std::vector<Bytes> Six = SplitSixChips(Image);
    ASSERT_EQ(Six.size(), SixChipCount);
    for (std::size_t K = 0; K < SixChipCount; ++K) {
        // Chip K's first three bytes come from pair offsets 0, 2 and 4 plus K % 2, tagged with
        // pair K / 2. Chip 3 should therefore start 17, 19, 21.
        EXPECT_EQ(Bytes(Six[K].begin(), Six[K].begin() + 3),
                  (Bytes{static_cast<std::uint8_t>(K / 2 * 16 + K % 2),
                         static_cast<std::uint8_t>(K / 2 * 16 + K % 2 + 2),
                         static_cast<std::uint8_t>(K / 2 * 16 + K % 2 + 4)}))
            << ChipName(K, SixChipCount);
    }
    EXPECT_EQ(JoinSixChips({Six.begin(), Six.end()}), Image);
}

TEST(Chips, SizesThatDoNotFitAreRefused) {
    // 10 bytes do not divide into 4 lanes, so the split is refused rather than padded.
    EXPECT_EQ(test::ErrorMessage([] { SplitChips(Counting(10), 4); }),
              "An image of 10 bytes does not split into 4 chips.");
    const Bytes Long(4), Short(3);
    EXPECT_EQ(test::ErrorMessage([&] {
                  JoinChips({Long, Short});
              }),
              "The chips differ in size (4 and 3 bytes).");
    const std::vector<std::int64_t> Sizes{4, 4, 4, 3};
    // The message lists every size, with "and" before the last one.
    EXPECT_EQ(test::ErrorMessage([&] { CommonChipSize(Sizes); }),
              "The chips differ in size (4, 4, 4 and 3 bytes).");
}

TEST(Chips, FileNamesFollowTheStemAndTheLaneCount) {
    // Two lanes are named _hi and _lo; any other count is named by lane index.
    EXPECT_EQ(ChipFileNames("tos206", 2),
              (std::vector<std::string>{"tos206_hi.bin", "tos206_lo.bin"}));
    EXPECT_EQ(ChipFileNames("t", 4),
              (std::vector<std::string>{"t_0.bin", "t_1.bin", "t_2.bin", "t_3.bin"}));
    const struct {
        const char* Name;
        const char* Stem;
    } Stems[] = {{"tos206.img", "tos206"},
                 {"tos.2.06.rom", "tos.2.06"},
                 {"TOS206", "TOS206"},
                 {".rom", ".rom"},
                 {"tos.", "tos"}};
    // ImageStem drops the last extension, including a bare trailing dot. A name that is only an
    // extension, like ".rom", keeps it.
    for (const auto& Case : Stems) {
        EXPECT_EQ(ImageStem(Case.Name), Case.Stem) << Case.Name;
    }
}

TEST(DecideContent, TellsTheRoutesLanesAndTheByteOrderOrRefusesAsTheCheckDoes) {
    const struct {
        Layout Kind;
        bool Swapped;
        std::size_t Lanes;
    } Cases[] = {{Layout::Tos4, false, 1},
                 {Layout::StBook, true, 1},
                 {Layout::TwoLane, true, 2},
                 {Layout::FourLane, false, 4}};
    for (const auto& Case : Cases) {
        const ImageContent Found =
            DecideContentQuietly(test::MakeImage({.Kind = Case.Kind, .Swapped = Case.Swapped}));
        EXPECT_EQ(Found.Swapped, Case.Swapped);
        EXPECT_EQ(Found.LaneCount, Case.Lanes);
    }
    // A size other than 512 KB or 256 KB is refused before the contents are looked at.
    EXPECT_EQ(test::ErrorMessage([] { DecideContentQuietly(Bytes(1000)); }),
              "Unsupported file size. Only 512 KB and 256 KB images are supported.");
    // A 256 KB file whose first bytes the check does not accept is refused with the version
    // message.
    EXPECT_EQ(test::ErrorMessage([] {
                  DecideContentQuietly(test::MakeRaw(test::Size256K, {0x60, 0x2E, 4, 4}));
              }),
              "Unsupported TOS version or file size!");
}

// The chips of Image, kept to look at afterwards, and open streams over them.
struct ChipSet {
    // Each chip is kept in its own MemoryStream, so a test can read its contents and write counts
    // after the check.
    explicit ChipSet(const Bytes& Image, std::size_t LaneCount) {
        for (Bytes& Content : SplitChips(Image, LaneCount)) {
            Chips.push_back(std::make_unique<MemoryStream>(std::move(Content)));
        }
    }
    // Hands out LentStream views over the kept chips, so the check can own the streams it is given
    // while the writes land in Chips. Every call gives fresh views over the same bytes.
    std::vector<std::unique_ptr<ImageStream>> Streams() const {
        std::vector<std::unique_ptr<ImageStream>> Views;
        for (const auto& Chip : Chips) {
            Views.push_back(std::make_unique<LentStream>(*Chip));
        }
        return Views;
    }
    // Reassembles the chips' current contents, after any repair, so they can be compared with an
    // expected image.
    Bytes Joined() const {
        std::vector<std::span<const std::uint8_t>> Contents;
        for (const auto& Chip : Chips) {
            Contents.emplace_back(Chip->Content());
        }
        return JoinChips(Contents);
    }
    std::vector<std::unique_ptr<MemoryStream>> Chips;
};

TEST(ChipSetStream, ReadsTheImageFromAnyOffsetAndStopsAtTheFirstByteAChipLacks) {
    const Bytes Image = Counting(64);
    const ChipSet Kept(Image, 4);
    ChipSetStream Set(Kept.Streams());
    EXPECT_EQ(Set.Size(), 64);
    // Offsets run through 64 inclusive, so reads near the end come back short. Offset 60 returns 4
    // bytes, and offset 64 returns 0.
    for (std::size_t Offset = 0; Offset <= 64; ++Offset) {
        Bytes Part(7);
        const std::size_t Count = Set.ReadAt(static_cast<std::int64_t>(Offset), Part);
        ASSERT_EQ(Count, std::min<std::size_t>(7, 64 - Offset));
        EXPECT_TRUE(std::equal(Part.begin(), Part.begin() + static_cast<std::ptrdiff_t>(Count),
                               Image.begin() + static_cast<std::ptrdiff_t>(Offset)));
    }
    // Chip 2 one byte short: image byte 15 * 4 + 2 is the first that is missing.
    std::vector<std::unique_ptr<ImageStream>> Streams;
    std::vector<Bytes> Chips = SplitChips(Image, 4);
    // Dropping chip 2's last byte leaves image byte 15 * 4 + 2 = 62 without a source, so a read
    // from 0 stops after 62 bytes.
    Chips[2].pop_back();
    for (Bytes& Chip : Chips) {
        Streams.push_back(std::make_unique<MemoryStream>(std::move(Chip)));
    }
    ChipSetStream Short(std::move(Streams));
    Bytes Whole(64);
    EXPECT_EQ(Short.ReadAt(0, Whole), 62u);
    // Size refuses the unequal chips with the same message that CommonChipSize gives.
    EXPECT_EQ(test::ErrorMessage([&] { Short.Size(); }),
              "The chips differ in size (16, 16, 15 and 16 bytes).");
}

// The wrong lane's chip takes its two sum bytes, in one write; the chips whose sums are right
// take nothing.
TEST(ChipSet, ARepairWritesOnlyTheSumBytesOfTheWrongLanesChip) {
    for (const auto& [Kind, Names] :
         {std::pair{Layout::TwoLane, std::vector<std::string>{"tos_hi.bin", "tos_lo.bin"}},
          {Layout::FourLane, {"tos_0.bin", "tos_1.bin", "tos_2.bin", "tos_3.bin"}}}) {
        const Bytes Right = test::MakeImage({.Kind = Kind});
        // Bit 1 of WrongSums spoils lane 1's sum, and chip K holds lane K, so both sum bytes lie
        // in chip 1.
        ChipSet Set(test::MakeImage({.Kind = Kind, .WrongSums = 0b10}), Names.size());
        test::RecordingLog Log;
        EXPECT_EQ(ProcessOpenChips(Set.Streams(), Names, Log), CheckOutcome::SumsRepaired);
        EXPECT_EQ(Log.Lines[1], "File name: " + ChipSetName(Names));
        EXPECT_EQ(Set.Joined(), Right);
        for (std::size_t K = 0; K < Set.Chips.size(); ++K) {
            // Chip 1 gets exactly its two sum bytes in one write; every other chip is untouched.
            EXPECT_EQ(Set.Chips[K]->BytesWritten(), K == 1 ? 2u : 0u) << K;
            EXPECT_EQ(Set.Chips[K]->WriteCount(), K == 1 ? 1 : 0) << K;
        }
    }
}

// A face's chips, as the check asks for them: read whole, or opened for a mode.
struct RecordedSource final : ChipSetSource {
    // Counts each whole read and returns raw bytes of the six-chip image size. Open records each
    // mode and serves views over a right two-lane image.
    std::vector<std::uint8_t> ReadJoined(LogSink&) override {
        ++Reads;
        return test::MakeRaw(static_cast<std::size_t>(SixChipImageSize), {0x60, 0x2E, 0x01, 0x02});
    }
    std::vector<std::unique_ptr<ImageStream>> Open(RepairMode Mode) override {
        Opened.push_back(Mode);
        return Kept.Streams();
    }
    ChipSet Kept{test::MakeImage({.Kind = Layout::TwoLane}), 2};
    int Reads = 0;
    std::vector<RepairMode> Opened;
};

// The ST's six chips carry no sum, so a repair asked of them only reads them; any other set is
// opened as the mode asks.
TEST(ChipSet, SixChipsAreOnlyReadAndAnyOtherSetIsOpenedForItsMode) {
    RecordedSource Six;
    test::RecordingLog Log;
    // The six-chip set gives NoSum after one whole read, with no stream opened, even though Repair
    // was asked.
    EXPECT_EQ(ProcessChips(Six, ChipFileNames("tos102", SixChipCount), Log, RepairMode::Repair),
              CheckOutcome::NoSum);
    EXPECT_EQ(Six.Reads, 1);
    EXPECT_TRUE(Six.Opened.empty());
    RecordedSource Two;
    // The two-chip set is opened once for DryRun and never read whole. Its right two-lane image
    // gives SumsCorrect.
    EXPECT_EQ(ProcessChips(Two, ChipFileNames("tos206", 2), Log, RepairMode::DryRun),
              CheckOutcome::SumsCorrect);
    EXPECT_EQ(Two.Reads, 0);
    EXPECT_EQ(Two.Opened, std::vector<RepairMode>{RepairMode::DryRun});
}

}  // namespace
}  // namespace quorvex
