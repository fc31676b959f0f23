#include "cli/chip_commands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chip_set_stream.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/image/unsummed.h"
#include "engine/sums/sum_write.h"
#include "files/file_checks.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "files/whole_file.h"

namespace quorvex::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Refuses, before anything is written, a name that is taken when nothing may be replaced.
void RequireFreeNames(const std::vector<std::string>& Paths, ExistingFile IfExists) {
    if (IfExists == ExistingFile::Replace) {
        return;
    }
    for (const std::string& Path : Paths) {
        if (NameIsTaken(Path)) {
            throw FileCreateError(Path, "It exists already; --force replaces it");
        }
    }
}

std::string ChipDescription(std::size_t Chip, std::size_t Count) {
    const std::string Name = ChipName(Chip, Count);
    const char* Half = Chip % 2 == 0 ? "even" : "odd";
    if (Count == SixChipCount) {
        // The bytes of its pair: from the pair's HI chip's first to its LO chip's last.
        const std::size_t Hi = Chip - Chip % 2;
        return Format("%s (%s bytes of %lld to %lld)", Name.c_str(), Half,
                      static_cast<long long>(OffsetInSixChipImage({Hi, 0})),
                      static_cast<long long>(OffsetInSixChipImage({Hi + 1, SixChipSize - 1})));
    }
    if (Count == 2) {
        return Format("%s (%s bytes)", Name.c_str(), Half);
    }
    return Format("%s (bytes %d, %d, %d, ...)", Name.c_str(), static_cast<int>(Chip),
                  static_cast<int>(Chip + Count), static_cast<int>(Chip + 2 * Count));
}

// What a chip file repeated to fill an EPROM holds: ", for a 27C020: the 128 KB chip twice".
std::string FillText(std::int64_t ChipSize, std::int64_t EpromSize) {
    if (EpromSize == 0) {
        return "";
    }
    return ", " + EpromFillText(ChipSize, static_cast<std::size_t>(EpromSize / ChipSize));
}

// Checks Image, read from ImagePath (a file that two readings fit read As), as --check does; an
// image without a sum has its own lines, the outcome NoSum and no decision.
CheckedImage CheckBeforeSplit(const Bytes& Image, const std::string& ImagePath, Reading As,
                              LogSink& Log) {
    const auto ImageSize = static_cast<std::int64_t>(Image.size());
    if (const std::optional<UnsummedImage> Unsummed = FindUnsummedImage(Image, ImageSize)) {
        LogUnsummedImage(FileNameOnly(ImagePath), *Unsummed, ImageSize, Log);
        return {CheckOutcome::NoSum, {}, {}};
    }
    MemoryStream Checked(Image);
    return CheckImage(Checked, FileNameOnly(ImagePath), Log, RepairMode::CheckOnly, As);
}

// The chip files of Image after its check: the check's decision of what the image holds is the
// split's too.
ChipFiles SplitChecked(const Bytes& Image, const CheckedImage& Check, const std::string& ImagePath,
                       std::size_t ChosenLanes, Reading As) {
    const std::string Stem = ImageStem(FileNameOnly(ImagePath));
    if (Check.Outcome == CheckOutcome::NoSum) {
        return SplitIntoChipFiles(Image, Stem, ChosenLanes, As);
    }
    return SplitIntoChipFiles(Image, Check.Content, Stem, ChosenLanes);
}

}  // namespace

CheckOutcome SplitImageFile(const std::string& ImagePath, std::size_t ChosenLanes, Reading As,
                            std::int64_t EpromSize, const NewFiles& Writing, LogSink& Log) {
    const ExistingFile IfExists = Writing.IfExists;
    // The bytes that are checked are the bytes that are split: one read.
    Bytes Image;
    Image = ReadWholeFile(ImagePath);
    const CheckedImage Check = CheckBeforeSplit(Image, ImagePath, As, Log);
    const CheckOutcome Checked = Check.Outcome;
    if (Checked == CheckOutcome::SumsWrong) {
        Log.LogMessage("No chip file written: repair the image first (quorvex-cli IMAGE).");
        return CheckOutcome::SumsWrong;
    }
    ChipFiles Chips = SplitChecked(Image, Check, ImagePath, ChosenLanes, As);
    const std::size_t Count = Chips.Names.size();
    const auto ChipSize = static_cast<std::int64_t>(Chips.Contents[0].size());
    for (Bytes& Chip : Chips.Contents) {
        Chip = EpromSize == 0 ? std::move(Chip) : RepeatedToFill(Chip, EpromSize);
    }
    std::vector<std::string> Paths;
    for (const std::string& Name : Chips.Names) {
        Paths.push_back(FolderPart(ImagePath) + Name);  // beside the image
        RequireNotAnInput(Paths.back(), {&ImagePath, 1});
    }
    RequireFreeNames(Paths, IfExists);
    if (Chips.Swapped) {
        Log.LogMessage("Byte pairs exchanged back: the chips hold the machine's byte order.");
    }
    std::vector<NewFile> Files;
    for (std::size_t K = 0; K < Count; ++K) {
        Files.push_back({Paths[K], Chips.Contents[K]});
    }
    if (Writing.DryRun) {
        CheckNewFiles(Files, IfExists);
        for (std::size_t K = 0; K < Count; ++K) {
            Log.LogMessage(std::string(detail::DryRunPrefix) + "would write chip " +
                           ChipDescription(K, Count) + " to " + Paths[K] +
                           NewFileEffect(Paths[K], Files[K].Bytes.size()) +
                           FillText(ChipSize, EpromSize) + ".");
        }
        return Checked == CheckOutcome::NoSum ? Checked : CheckOutcome::SumsCorrect;
    }
    WriteNewFiles(Files, IfExists);
    for (std::size_t K = 0; K < Count; ++K) {
        Log.LogMessage("Chip " + ChipDescription(K, Count) + " written to " + Paths[K] +
                       FillText(ChipSize, EpromSize) + ".");
    }
    return Checked == CheckOutcome::NoSum ? Checked : CheckOutcome::SumsCorrect;
}

std::string ImageSharingChipNames(const std::vector<std::string>& ImagePaths) {
    std::set<NamePlace> Taken;
    for (const std::string& Path : ImagePaths) {
        if (!Taken.insert(PlaceOfName(FolderPart(Path) + ImageStem(FileNameOnly(Path)))).second) {
            return Path;
        }
    }
    return {};
}

CheckOutcome JoinChipFiles(const std::string& OutPath, const std::vector<std::string>& ChipPaths,
                           const NewFiles& Writing, LogSink& Log) {
    const ExistingFile IfExists = Writing.IfExists;
    RequireDistinctFiles(ChipPaths);
    RequireOrderOfNames(ChipPaths);
    RequireNotAnInput(OutPath, ChipPaths);
    RequireFreeNames({OutPath}, IfExists);
    const Bytes Image = ReadJoinedChips(ChipPaths, Log);
    const std::size_t Count = ChipPaths.size();
    if (Writing.DryRun) {
        const NewFile Out{OutPath, Image};
        CheckNewFiles({&Out, 1}, IfExists);
        Log.LogMessage(std::string(detail::DryRunPrefix) +
                       Format("would write the %d chips joined into ", static_cast<int>(Count)) +
                       OutPath + NewFileEffect(OutPath, Image.size()) + ".");
        return CheckImageOfChips(Image, FileNameOnly(OutPath), Log);
    }
    WriteNewFile(OutPath, Image, IfExists);
    Log.LogMessage(Format("%d chips joined into ", static_cast<int>(Count)) + OutPath + ".");
    if (LogImageWithoutSum(Image, FileNameOnly(OutPath), Log)) {
        LogPublishedImage(Image, "The chips make", Log);
        return CheckOutcome::NoSum;
    }
    const CheckOutcome Outcome = ProcessFile(OutPath, Log, RepairMode::CheckOnly);
    LogPublishedImage(Image, "The chips make", Log);
    return Outcome;
}

void SwapFile(const std::string& InPath, const std::string& OutPath, const NewFiles& Writing,
              LogSink& Log) {
    const ExistingFile IfExists = Writing.IfExists;
    RequireNotAnInput(OutPath, {&InPath, 1});
    RequireFreeNames({OutPath}, IfExists);
    Bytes Content;
    {
        const auto File = OpenImageFile(InPath, OpenMode::ReadOnly);
        const std::int64_t Size = File->Size();
        if (Size % 2 != 0) {
            throw ImageError("The file has an odd number of bytes (" + std::to_string(Size) +
                             "), so its bytes do not pair up.");
        }
        Content = ReadWhole(*File, Size, InPath);
    }
    SwapBytePairs(Content);
    if (Writing.DryRun) {
        const NewFile Out{OutPath, Content};
        CheckNewFiles({&Out, 1}, IfExists);
        Log.LogMessage(std::string(detail::DryRunPrefix) + "would write every byte pair of " +
                       InPath + " exchanged into " + OutPath +
                       NewFileEffect(OutPath, Content.size()) + ".");
        return;
    }
    WriteNewFile(OutPath, Content, IfExists);
    Log.LogMessage("Every byte pair of " + InPath + " exchanged into " + OutPath + ".");
}

}  // namespace quorvex::cli
