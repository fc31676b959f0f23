#include "files/file_checks.h"

#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/check/os_conf_patch.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "files/file_set.h"
#include "files/held_image.h"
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

namespace {

// Open(), or null with its failure in Failure, to be told in the check's place; a shortage is
// thrown instead when Short says so.
template <typename Opening>
std::unique_ptr<ImageStream> OpenOrKeepFailure(const Opening& Open, WhenShort Short,
                                               std::exception_ptr& Failure) {
    try {
        return Open();
    } catch (const ResourceShortageError&) {
        if (Short == WhenShort::Throw) {
            throw;
        }
        Failure = std::current_exception();
    } catch (const std::bad_alloc&) {
        if (Short == WhenShort::Throw) {
            throw;
        }
        Failure = std::current_exception();
    } catch (...) {
        Failure = std::current_exception();
    }
    return nullptr;
}

std::optional<Finding> KindOfRefusedStream(ImageStream& File) {
    std::vector<std::uint8_t> Start(RefusalStartSize);
    Start.resize(ReadFromStart(File, Start));
    return KindOfRefused(Start, File.Size());
}

}  // namespace

Outcome InspectFile(const std::string& Path, LogSink& Log, Reading As, WhenShort Short) {
    std::exception_ptr Failure;
    const auto File = OpenOrKeepFailure([&] { return OpenImageToInspect(Path); }, Short, Failure);
    Outcome Found = OutcomeOf(RunGuarded(Log,
                                         [&] {
                                             if (Failure) {
                                                 std::rethrow_exception(Failure);
                                             }
                                             return ProcessImage(*File, FileNameOnly(Path), Log,
                                                                 RepairMode::CheckOnly, As);
                                         }),
                              RepairMode::CheckOnly);
    if (Found.Found == Verdict::Refused && !Found.Why.Kind) {
        // A regular file's start is held still; what else reads (a FIFO) is of no kind.
        auto* const Held = dynamic_cast<HeldImage*>(File.get());
        Found.Why.Kind = Held != nullptr ? KindOfRefusedStream(*Held) : KindOfRefusedFile(Path);
    }
    return Found;
}

namespace {

// The chip files at their paths: read whole and joined, or each opened as ProcessFile opens an
// image.
class ChipPathSet final : public ChipSetSource {
  public:
    explicit ChipPathSet(const std::vector<std::string>& Paths) : Paths_(Paths) {}
    std::vector<std::uint8_t> ReadJoined(LogSink& Log) override {
        return ReadJoinedChips(Paths_, Log);
    }
    // A check reads a programmer file as the chip its records hold. A repair, which writes
    // chips in place, takes binary chips only: it reads each file's bytes once, as they stand,
    // and text makes no image it would write.
    std::vector<std::unique_ptr<ImageStream>> Open(RepairMode Mode) override {
        std::vector<std::unique_ptr<ImageStream>> Chips;
        for (const std::string& Path : Paths_) {
            Chips.push_back(OpenImageFile(Path, OpenModeFor(Mode)));
            if (Mode != RepairMode::CheckOnly || !MayHoldRecords(*Chips.back())) {
                continue;
            }
            if (ChipFileBytes Chip = ReadChipFile(*Chips.back(), Path);
                Chip.Format != ChipFileFormat::Binary) {
                Chips.back() = std::make_unique<MemoryStream>(std::move(Chip.Bytes));
            }
        }
        return Chips;
    }

  private:
    const std::vector<std::string>& Paths_;
};

// A repair whose chips made no image that it would write, refused for what it is where a chip
// file is a programmer file.
void RequireNoRecordsToRepair(const std::vector<std::string>& ChipPaths, RepairMode Mode) {
    if (Mode == RepairMode::CheckOnly) {
        return;
    }
    for (const std::string& Path : ChipPaths) {
        const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
        if (!MayHoldRecords(*File)) {
            continue;
        }
        if (const ChipFileFormat Format = ReadChipFile(*File, Path).Format;
            Format != ChipFileFormat::Binary) {
            throw ImageError(FileNameOnly(Path) + " holds " + ChipFileFormatName(Format) +
                             ", whose records a repair does not write: repair the image and "
                             "split it again.");
        }
    }
}

}  // namespace

CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode) {
    RequireDistinctFiles(ChipPaths);
    RequireOrderOfNames(ChipPaths);
    ChipPathSet Chips(ChipPaths);
    try {
        return ProcessChips(Chips, FileNamesOnly(ChipPaths), Log, Mode);
    } catch (const ImageError&) {
        RequireNoRecordsToRepair(ChipPaths, Mode);
        throw;
    }
}

ImageInfo DescribeImageFile(const std::string& Path, Reading As, WhenShort Short) {
    const bool Standard = Path == "-";
    const std::string Shown = Standard ? std::string(StandardInputName) : Path;
    std::exception_ptr Failure;
    const auto File = OpenOrKeepFailure(
        [&] {
            return Standard ? ReadStandardInput()
                            : HoldForInspection(*OpenImageFile(Path, OpenMode::ReadOnly));
        },
        Short, Failure);
    if (Failure) {
        try {
            std::rethrow_exception(Failure);
        } catch (const std::exception& Error) {
            return RefusedImageInfo(Shown, Error);
        }
    }
    return DescribeImageStream(Shown, *File, As);
}

std::optional<Finding> KindOfRefusedFile(const std::string& Path) {
    try {
        return KindOfRefusedStream(*OpenImageFile(Path, OpenMode::ReadOnly));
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
