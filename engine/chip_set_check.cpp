#include "engine/chip_set_check.h"

#include <utility>
#include <vector>

#include "engine/chip_set_stream.h"
#include "engine/errors.h"
#include "engine/image_sizes.h"
#include "engine/memory_stream.h"
#include "engine/process.h"
#include "engine/published_releases.h"

namespace quorvex {

void LogPublishedImage(std::span<const std::uint8_t> Image, const std::string& Subject,
                       LogSink& Log) {
    if (const PublishedPart* Row = FindPublished(Image, PublishedReleases())) {
        Log.LogMessage(Subject + " the published " + ReleaseName(*Row) + " image.");
    }
}

std::string ChipSetName(const std::vector<std::string>& Names) {
    std::string Joined;
    for (const std::string& Name : Names) {
        Joined += (Joined.empty() ? "" : " + ") + Name;
    }
    return Joined;
}

CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode) {
    const std::string Names = ChipSetName(ChipNames);
    ChipSetStream ChipSet(std::move(Chips));
    const std::int64_t Size = ChipSet.Size();
    if (Size > static_cast<std::int64_t>(StreamedReadLimit)) {
        return ProcessImage(ChipSet, Names, Log, Mode);  // refused by its size
    }
    // One read for the order, the check and the naming of the chips; a repair's plan for the
    // image they make goes into the chips, each at its own offsets.
    std::vector<std::uint8_t> Image(static_cast<std::size_t>(Size));
    if (ReadFromStart(ChipSet, Image) != Image.size()) {
        throw ImageError(ShortReadText);
    }
    RequireMachineOrder(Image, ChipNames.size());
    MemoryStream Read(Image);
    const CheckedImage Checked = CheckImage(Read, Names, Log, Mode);
    if (Checked.Outcome == CheckOutcome::SumsRepaired) {
        const std::vector<ImageStream*> Files = ChipSet.Chips();
        CarryOut(SplitPlanIntoChips(Checked.Plan, ChipNames.size()), Files, ChipNames, Log, Mode);
    }
    // After a repair the set is right: only a check's wrong sums are a chip's to look at.
    if (Checked.Outcome == CheckOutcome::SumsWrong) {
        const ChipBlame Blame = BlameChips(Checked.Content, ChipNames.size());
        for (const std::size_t Chip : Blame.Chips) {
            Log.LogMessage("Wrong sum in chip file " + ChipNames[Chip] + ".");
        }
        if (Blame.SumOverEveryChip) {
            Log.LogMessage(SumOverEveryChipLine);
        }
    }
    LogPublishedImage(Image, "The chips make", Log);
    return Checked.Outcome;
}

}  // namespace quorvex
