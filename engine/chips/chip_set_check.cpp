#include "engine/chips/chip_set_check.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/image_sizes.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chip_set_stream.h"
#include "engine/chips/chips.h"
#include "engine/image/image_content.h"

namespace quorvex {

std::string ChipSetName(const std::vector<std::string>& Names) {
    std::string Joined;
    for (const std::string& Name : Names) {
        Joined += (Joined.empty() ? "" : " + ") + Name;
    }
    return Joined;
}

namespace {

// Each of Chips read whole, ChipSize bytes: the one read of the set's bytes.
std::vector<std::vector<std::uint8_t>> ReadEachChip(const std::vector<ImageStream*>& Chips,
                                                    std::int64_t ChipSize) {
    std::vector<std::vector<std::uint8_t>> Read;
    for (ImageStream* Chip : Chips) {
        Read.emplace_back(static_cast<std::size_t>(ChipSize));
        if (ReadFromStart(*Chip, Read.back()) != Read.back().size()) {
            throw ImageError(ShortReadText);
        }
    }
    return Read;
}

// A plan for the chips that files repeat, made into the files' plan: each region in every copy.
WritePlan InEveryCopy(WritePlan Plan, const ChipRepeats& Repeats) {
    for (FilePlan& File : Plan.Files) {
        std::vector<PlannedRegion> Regions;
        for (std::size_t Copy = 0; Copy < Repeats.Repeats; ++Copy) {
            for (PlannedRegion Region : File.Regions) {
                Region.Offset += static_cast<std::int64_t>(Copy) * Repeats.ChipSize;
                Regions.push_back(std::move(Region));
            }
        }
        File.Regions = std::move(Regions);
    }
    return Plan;
}

// Whether the files make, as they are, an image whose one right sum over a region shows it
// (an ST-Book image stored twice): they are then not read as the chip they repeat, whose lane
// sums would be written over that sum.
bool ReadAsTheyAre(std::span<const std::uint8_t> Image) {
    if (!IsCheckedImageSize(static_cast<std::int64_t>(Image.size()))) {
        return false;
    }
    try {
        const ImageContent Whole = DecideContentQuietly(Image);
        return Whole.LaneCount == 1 && Whole.AllRight();
    } catch (const ImageError&) {
        return false;
    }
}

}  // namespace

CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode) {
    const std::string Names = ChipSetName(ChipNames);
    const std::size_t Count = ChipNames.size();
    ChipSetStream ChipSet(std::move(Chips));
    const std::int64_t Size = ChipSet.Size();
    const std::int64_t ChipSize = Size / static_cast<std::int64_t>(Count);
    if (Size > static_cast<std::int64_t>(StreamedReadLimit) && !MakesReadableSet(ChipSize, Count)) {
        return ProcessImage(ChipSet, Names, Log, Mode);  // refused by its size
    }
    // One read for the order, the check and the naming of the chips; files that repeat a chip
    // are checked as that chip. A repair's plan for the image they make goes into the chips,
    // each at its own offsets, and into every copy.
    std::vector<std::vector<std::uint8_t>> Read = ReadEachChip(ChipSet.Chips(), ChipSize);
    std::optional<ChipRepeats> Repeats = FindChipRepeats({Read.begin(), Read.end()}, ChipNames);
    if (Repeats && ReadAsTheyAre(JoinChips({Read.begin(), Read.end()}))) {
        Repeats.reset();
    }
    if (Repeats) {
        Log.LogMessage(ChipRepeatsLine(*Repeats));
    }
    const std::vector<std::uint8_t> Image =
        JoinChips(RepeatedChipsRead({Read.begin(), Read.end()}, Repeats));
    Read.clear();
    RequireMachineOrder(Image, Count);
    MemoryStream Made(Image);
    const CheckedImage Checked = CheckImage(Made, Names, Log, Mode);
    if (Checked.Outcome == CheckOutcome::SumsRepaired) {
        const WritePlan Plan = SplitPlanIntoChips(Checked.Plan, Count);
        CarryOut(Repeats ? InEveryCopy(Plan, *Repeats) : Plan, ChipSet.Chips(), ChipNames, Log,
                 Mode);
    }
    // After a repair the set is right: only a check's wrong sums are a chip's to look at.
    if (Checked.Outcome == CheckOutcome::SumsWrong) {
        const ChipBlame Blame = BlameChips(Checked.Content, Count);
        for (const std::size_t Chip : Blame.Chips) {
            Log.LogMessage("Wrong sum in chip file " + ChipNames[Chip] + ".");
        }
        if (Blame.SumOverEveryChip) {
            Log.LogMessage(SumOverEveryChipLine);
            Log.FollowFinding(Finding::SumOverEveryChip);
        }
    }
    LogPublishedImage(Image, "The chips make", Log);
    return Checked.Outcome;
}

CheckOutcome ProcessChips(ChipSetSource& Chips, const std::vector<std::string>& ChipNames,
                          LogSink& Log, RepairMode Mode) {
    if (ChipNames.size() == SixChipCount) {
        const std::vector<std::uint8_t> Image = Chips.ReadJoined(Log);
        RequireMachineOrder(Image, SixChipCount);
        return CheckImageOfChips(Image, ChipSetName(ChipNames), Log);
    }
    return ProcessOpenChips(Chips.Open(Mode), ChipNames, Log, Mode);
}

}  // namespace quorvex
