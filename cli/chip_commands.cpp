/*
 * Runs the split, join and swap commands on files. Each passes RunChange two closures: the first
 * reads the inputs and returns the planned Change, and the second checks the planned names and
 * then hands the plan to CarryOut. RequireNewNames is the name check that all three commands
 * share. ImageSharingChipNames lets a caller refuse a batch of splits whose chip files would take
 * the same names.
 */
#include "cli/chip_commands.h"

#include "engine/chips/chip_card.h"

#include <cstdint>
#include <set>
#include <span>
#include <utility>

#include "engine/base/errors.h"
#include "engine/check/guarded_check.h"
#include "engine/chips/chips.h"
#include "files/carry_out.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "files/whole_file.h"

namespace quorvex::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Refuses a new file of Planned that would replace one of Inputs, or, before anything is
// written, take a name that is taken when nothing may be replaced. A file there that holds
// exactly the bytes is this command's own from a run that was cut: the write takes it as
// written, so that the same command run again completes what the cut left.
void RequireNewNames(const Change& Planned, std::span<const std::string> Inputs,
                     ExistingFile IfExists) {
    // The input check runs even under Replace, so --force can never make an output overwrite one
    // of the files being read.
    for (const MadeFile& Made : Planned.Made) {
        RequireNotAnInput(Made.Path, Inputs);
    }
    if (IfExists == ExistingFile::Replace) {
        return;
    }
    for (const MadeFile& Made : Planned.Made) {
        // A name that is taken passes only when its file already holds the planned bytes byte for
        // byte.
        if (NameIsTaken(Made.Path) && !HoldsExactly(Made.Path, Made.Bytes)) {
            throw FileCreateError(Made.Path, "It exists already; --force replaces it");
        }
    }
}

}  // namespace

Outcome SplitImageFile(const std::string& ImagePath, const SplitAsked& Asked,
                       const NewFiles& Writing, LogSink& Log, std::vector<CardEntry>* Card) {
    return RunChange(
        Log,
        [&] {
            const std::vector<std::uint8_t> Image = ReadWholeFile(ImagePath);
            Change Planned = PlanSplit(Image, FolderPart(ImagePath), FileNameOnly(ImagePath), Asked,
                                       Writing.DryRun, Log);
            // The card is filled only for a plan that will be written, matching the early return
            // in the write step below.
            if (Card != nullptr && Planned.Result.Found != Verdict::Wrong) {
                *Card = CardOf(Planned, Image, Asked);
            }
            return Planned;
        },
        [&](const Change& Planned) {
            // With a wrong sum the write step returns before any name check, so the outcome is
            // still the planned Wrong verdict.
            if (Planned.Result.Found == Verdict::Wrong) {
                Log.LogMessage("No chip file written: repair the image first (quorvex-cli IMAGE).");
                return;
            }
            RequireNewNames(Planned, {&ImagePath, 1}, Writing.IfExists);
            CarryOut(Planned, {}, Writing.IfExists, Log);
        });
}

std::string ImageSharingChipNames(const std::vector<std::string>& ImagePaths) {
    std::set<NamePlace> Taken;
    for (const std::string& Path : ImagePaths) {
        // The key is the image's folder plus its stem, passed through PlaceOfName. The set's
        // insert fails on a key it already holds, so the later image of a clashing pair is
        // returned.
        if (!Taken.insert(PlaceOfName(FolderPart(Path) + ImageStem(FileNameOnly(Path)))).second) {
            return Path;
        }
    }
    return {};
}

Outcome JoinChipFiles(const std::string& OutPath, const std::vector<std::string>& ChipPaths,
                      const NewFiles& Writing, LogSink& Log) {
    return RunChange(
        Log,
        [&] {
            // These checks run before any chip is read, so a bad set of chip files is refused
            // without reading them.
            RequireDistinctFiles(ChipPaths);
            RequireOrderOfNames(ChipPaths);
            RequireNotAnInput(OutPath, ChipPaths);
            return PlanJoin(ReadJoinedChips(ChipPaths, Log), ChipPaths.size(), OutPath,
                            FileNameOnly(OutPath), Writing.DryRun);
        },
        [&](const Change& Planned) {
            RequireNewNames(Planned, ChipPaths, Writing.IfExists);
            CarryOut(Planned, {}, Writing.IfExists, Log);
        });
}

Outcome SwapFile(const std::string& InPath, const std::string& OutPath, const NewFiles& Writing,
                 LogSink& Log) {
    return RunChange(
        Log,
        [&] {
            RequireNotAnInput(OutPath, {&InPath, 1});
            Bytes Content;
            {
                // The scope closes the input before PlanSwap, and the odd-size check comes before
                // the read.
                const auto File = OpenImageFile(InPath, OpenMode::ReadOnly);
                const std::int64_t Size = File->Size();
                RequireBytePairs(Size);
                Content = ReadWhole(*File, Size, InPath);
            }
            return PlanSwap(std::move(Content), InPath, OutPath, Writing.DryRun);
        },
        [&](const Change& Planned) {
            RequireNewNames(Planned, {&InPath, 1}, Writing.IfExists);
            CarryOut(Planned, {}, Writing.IfExists, Log);
        });
}

}  // namespace quorvex::cli
