#include "engine/chip_set_check.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/chip_set_plan.h"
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

namespace {

// The most bytes of a chip file that may hold a chip repeated: a 27C080's.
constexpr std::int64_t LargestEprom = std::int64_t{1} << 20;

// The chips that files of one size repeat, each read whole, and how they repeat them; nothing
// for files that hold no chip repeated.
struct RepeatedChips {
    ChipRepeats Repeats;
    std::vector<std::unique_ptr<ImageStream>> FirstCopies;  // each file's first copy, in memory
};

std::optional<RepeatedChips> ReadRepeatedChips(
    const std::vector<std::unique_ptr<ImageStream>>& Chips,
    const std::vector<std::string>& ChipNames) {
    const std::int64_t Size = Chips.empty() ? 0 : Chips.front()->Size();
    if (Size > LargestEprom || std::any_of(Chips.begin(), Chips.end(), [Size](const auto& Chip) {
            return Chip->Size() != Size;
        })) {
        return std::nullopt;
    }
    std::vector<std::vector<std::uint8_t>> Read;
    for (const auto& Chip : Chips) {
        Read.emplace_back(static_cast<std::size_t>(Size));
        if (ReadFromStart(*Chip, Read.back()) != Read.back().size()) {
            throw ImageError(ShortReadText);
        }
    }
    const std::optional<ChipRepeats> Repeats =
        FindChipRepeats({Read.begin(), Read.end()}, ChipNames);
    if (!Repeats) {
        return std::nullopt;
    }
    RepeatedChips Found{*Repeats, {}};
    for (std::vector<std::uint8_t>& Copy : Read) {
        Copy.resize(static_cast<std::size_t>(Repeats->ChipSize));
        Found.FirstCopies.push_back(std::make_unique<MemoryStream>(std::move(Copy)));
    }
    return Found;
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

std::vector<ImageStream*> FilesOf(const std::vector<std::unique_ptr<ImageStream>>& Chips) {
    std::vector<ImageStream*> Files;
    for (const auto& Chip : Chips) {
        Files.push_back(Chip.get());
    }
    return Files;
}

}  // namespace

CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode) {
    const std::string Names = ChipSetName(ChipNames);
    // Files that repeat a chip are checked as that chip, and a repair writes every copy.
    std::optional<RepeatedChips> Repeated = ReadRepeatedChips(Chips, ChipNames);
    std::vector<std::unique_ptr<ImageStream>> Files;
    if (Repeated) {
        Log.LogMessage(ChipRepeatsLine(Repeated->Repeats));
        Files = std::move(Chips);
        Chips = std::move(Repeated->FirstCopies);
    }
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
        const WritePlan Plan = SplitPlanIntoChips(Checked.Plan, ChipNames.size());
        if (Repeated) {
            CarryOut(InEveryCopy(Plan, Repeated->Repeats), FilesOf(Files), ChipNames, Log, Mode);
        } else {
            CarryOut(Plan, ChipSet.Chips(), ChipNames, Log, Mode);
        }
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
