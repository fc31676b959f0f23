#include "files/file_checks.h"

#include <exception>
#include <memory>
#include <utility>

#include "engine/check/os_conf_patch.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chips.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "files/whole_file.h"

namespace quorvex {

namespace {

OpenMode OpenModeFor(RepairMode Mode) {
    // A dry run opens as the repair would, so that it is refused where the repair would be.
    return Mode == RepairMode::CheckOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite;
}

}  // namespace

CheckOutcome ProcessFile(const std::string& FileName, LogSink& Log, RepairMode Mode, Reading As) {
    // An inspection reads a pipe or a FIFO to its end; a repair needs a file to write.
    const auto FileStream = Mode == RepairMode::CheckOnly
                                ? OpenImageToInspect(FileName)
                                : OpenImageFile(FileName, OpenMode::ReadWrite);
    return ProcessImage(*FileStream, FileNameOnly(FileName), Log, Mode, As);
}

GuardedOutcome ProcessFileGuarded(const std::string& FileName, LogSink& Log, RepairMode Mode,
                                  Reading As) {
    return RunGuarded(Log, [&] { return ProcessFile(FileName, Log, Mode, As); });
}

CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode) {
    RequireDistinctFiles(ChipPaths);
    RequireOrderOfNames(ChipPaths);
    if (ChipPaths.size() == SixChipCount) {
        // The ST's 192 KB ROM: no sum to repair, so the chips are only read.
        return CheckSixChipImage(ReadJoinedChips(ChipPaths, Log),
                                 ChipSetName(FileNamesOnly(ChipPaths)), Log);
    }
    std::vector<std::unique_ptr<ImageStream>> Chips;
    for (const std::string& Path : ChipPaths) {
        Chips.push_back(OpenImageFile(Path, OpenModeFor(Mode)));
    }
    return ProcessOpenChips(std::move(Chips), FileNamesOnly(ChipPaths), Log, Mode);
}

ImageInfo DescribeImageFile(const std::string& Path, Reading As) {
    const bool Standard = Path == "-";
    const std::string Shown = Standard ? std::string(StandardInputName) : Path;
    std::unique_ptr<ImageStream> File;
    try {
        File = Standard ? ReadStandardInput() : OpenImageFile(Path, OpenMode::ReadOnly);
    } catch (const std::exception& Error) {
        return RefusedImageInfo(Shown, Error);
    }
    return DescribeImageStream(Shown, *File, As);
}

std::optional<Finding> KindOfRefusedFile(const std::string& Path) {
    try {
        const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
        std::vector<std::uint8_t> Start(RefusalStartSize);
        Start.resize(ReadFromStart(*File, Start));
        return KindOfRefused(Start, File->Size());
    } catch (const std::exception&) {
        return std::nullopt;  // the refusal said why already
    }
}

CheckOutcome ChangeOsConfFile(const std::string& Path, const OsConfChange& Change, LogSink& Log,
                              RepairMode Mode, Reading As) {
    const auto FileStream = OpenImageFile(Path, OpenMode::ReadWrite);
    return ChangeOsConf(*FileStream, FileNameOnly(Path), Change, Log, Mode, As);
}

}  // namespace quorvex
