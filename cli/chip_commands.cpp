#include "cli/chip_commands.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/chips.h"
#include "engine/errors.h"
#include "engine/format.h"
#include "engine/image_file.h"
#include "engine/unsummed.h"

namespace quorvex::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Files that are read whole into memory (the chips of a join together, the input of a swap)
// are held to a size that no ROM of these machines comes near.
constexpr std::int64_t MaxWholeFile = std::int64_t{16} << 20;

void RequireReadableWhole(std::int64_t Size) {
    if (Size > MaxWholeFile) {
        throw ImageError(std::to_string(Size) + " bytes are more than the " +
                         std::to_string(MaxWholeFile) + " that are read whole.");
    }
}

Bytes ReadWhole(ImageStream& File, std::int64_t Size) {
    RequireReadableWhole(Size);
    Bytes Content(static_cast<std::size_t>(Size));
    if (ReadFromStart(File, Content) != Content.size()) {
        throw ImageError("Error reading file!");
    }
    return Content;
}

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

std::size_t ChipCount(const ImageLayout& Layout, std::size_t ChosenLanes) {
    if (Layout.LaneCount > 1) {
        if (ChosenLanes != 0 && ChosenLanes != Layout.LaneCount) {
            throw ImageError(
                Format("The image keeps a sum in each of %d byte lanes; it is not "
                       "split into %d chips.",
                       static_cast<int>(Layout.LaneCount), static_cast<int>(ChosenLanes)));
        }
        return Layout.LaneCount;
    }
    if (ChosenLanes == 0) {
        throw ImageError(
            "The image's sum covers one region, so its route has no chip split: "
            "pass --lanes 2 or --lanes 4.");
    }
    return ChosenLanes;
}

// An image without a sum has the chips of its machine; --lanes may only name their number.
std::size_t UnsummedChipCount(const UnsummedImage& Image, std::size_t ChosenLanes) {
    if (ChosenLanes != 0 && ChosenLanes != Image.ChipCount) {
        throw ImageError(Format("The image goes into its %d chips; it is not split into %d.",
                                static_cast<int>(Image.ChipCount), static_cast<int>(ChosenLanes)));
    }
    return Image.ChipCount;
}

std::optional<UnsummedImage> FindUnsummed(ImageStream& File) {
    std::array<std::uint8_t, 64> Start{};
    const std::size_t Delivered = ReadFromStart(File, Start);
    return FindUnsummedImage(std::span(Start).first(Delivered), File.Size());
}

std::string ChipDescription(std::size_t Chip, std::size_t Count) {
    if (Count == SixChipCount) {
        const std::size_t Pair = Chip / 2;
        return Format("%s%d (%s bytes of %d to %d)", Chip % 2 == 0 ? "hi" : "lo",
                      static_cast<int>(Pair), Chip % 2 == 0 ? "even" : "odd",
                      static_cast<int>(65536 * Pair), static_cast<int>(65536 * Pair + 65535));
    }
    if (Count == 2) {
        return Chip == 0 ? "HI (even bytes)" : "LO (odd bytes)";
    }
    return Format("%d (bytes %d, %d, %d, ...)", static_cast<int>(Chip), static_cast<int>(Chip),
                  static_cast<int>(Chip + Count), static_cast<int>(Chip + 2 * Count));
}

// Path's folder, separator included: empty for a bare file name.
std::string FolderOf(const std::string& Path) {
    return Path.substr(0, Path.size() - FileNameOnly(Path).size());
}

}  // namespace

CheckOutcome SplitImageFile(const std::string& ImagePath, std::size_t ChosenLanes,
                            ExistingFile IfExists, LogSink& Log) {
    const auto File = OpenImageFile(ImagePath, OpenMode::ReadOnly);
    const std::optional<UnsummedImage> Unsummed = FindUnsummed(*File);
    if (Unsummed) {
        LogUnsummedImage(ImagePath, *Unsummed, File->Size(), Log);
    } else if (ProcessImage(*File, ImagePath, Log, RepairMode::CheckOnly) ==
               CheckOutcome::SumsWrong) {
        Log.LogMessage("No chip file written: repair the image first (quorvex-cli IMAGE).");
        return CheckOutcome::SumsWrong;
    }
    Bytes Image = ReadWhole(*File, File->Size());
    const ImageLayout Layout =
        Unsummed ? ImageLayout{Unsummed->Swapped, Unsummed->ChipCount} : InspectLayout(Image);
    const std::size_t Count =
        Unsummed ? UnsummedChipCount(*Unsummed, ChosenLanes) : ChipCount(Layout, ChosenLanes);
    const std::string Stem = ImageStem(FileNameOnly(ImagePath));
    std::vector<std::string> Paths;
    for (const std::string& Name :
         Count == SixChipCount ? SixChipFileNames(Stem) : ChipFileNames(Stem, Count)) {
        Paths.push_back(FolderOf(ImagePath) + Name);
    }
    RequireFreeNames(Paths, IfExists);
    if (Layout.Swapped) {
        SwapBytePairs(Image);
        Log.LogMessage("Byte pairs exchanged back: the chips hold the machine's byte order.");
    }
    const std::vector<Bytes> Chips =
        Count == SixChipCount ? SplitSixChips(Image) : SplitChips(Image, Count);
    for (std::size_t K = 0; K < Count; ++K) {
        WriteNewFile(Paths[K], Chips[K], IfExists);
        Log.LogMessage("Chip " + ChipDescription(K, Count) + " written to " + Paths[K] + ".");
    }
    return CheckOutcome::SumsCorrect;
}

CheckOutcome JoinChipFiles(const std::string& OutPath, const std::vector<std::string>& ChipPaths,
                           ExistingFile IfExists, LogSink& Log) {
    RequireFreeNames({OutPath}, IfExists);
    std::vector<std::unique_ptr<ImageStream>> Files;
    std::vector<std::int64_t> Sizes;
    for (const std::string& Path : ChipPaths) {
        Files.push_back(OpenImageFile(Path, OpenMode::ReadOnly));
        Sizes.push_back(Files.back()->Size());
    }
    const std::int64_t ChipSize = CommonChipSize(Sizes);
    RequireReadableWhole(ChipSize * static_cast<std::int64_t>(Files.size()));
    std::vector<Bytes> Chips;
    for (const auto& File : Files) {
        Chips.push_back(ReadWhole(*File, ChipSize));
    }
    Files.clear();  // OUT may be one of the chips, replaced with --force
    const std::vector<std::span<const std::uint8_t>> Parts(Chips.begin(), Chips.end());
    const Bytes Image = Chips.size() == SixChipCount ? JoinSixChips(Parts) : JoinChips(Parts);
    WriteNewFile(OutPath, Image, IfExists);
    Log.LogMessage(Format("%d chips joined into ", static_cast<int>(Chips.size())) + OutPath + ".");
    if (const auto Unsummed = FindUnsummedImage(Image, static_cast<std::int64_t>(Image.size()))) {
        LogUnsummedImage(OutPath, *Unsummed, static_cast<std::int64_t>(Image.size()), Log);
        return CheckOutcome::SumsCorrect;
    }
    return ProcessFile(OutPath, Log, RepairMode::CheckOnly);
}

void SwapFile(const std::string& InPath, const std::string& OutPath, ExistingFile IfExists,
              LogSink& Log) {
    RequireFreeNames({OutPath}, IfExists);
    Bytes Content;
    {
        const auto File = OpenImageFile(InPath, OpenMode::ReadOnly);
        const std::int64_t Size = File->Size();
        if (Size % 2 != 0) {
            throw ImageError("The file has an odd number of bytes (" + std::to_string(Size) +
                             "), so its bytes do not pair up.");
        }
        Content = ReadWhole(*File, Size);
    }
    SwapBytePairs(Content);
    WriteNewFile(OutPath, Content, IfExists);
    Log.LogMessage("Every byte pair of " + InPath + " exchanged into " + OutPath + ".");
}

}  // namespace quorvex::cli
