// Inspection of one image and the hand-over to the check that fits its layout.
#include "engine/process.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/checked.h"
#include "engine/chip_set_stream.h"
#include "engine/chips.h"
#include "engine/crc16.h"
#include "engine/distinct_files.h"
#include "engine/errors.h"
#include "engine/format.h"
#include "engine/held_image.h"
#include "engine/image_file.h"
#include "engine/image_layout.h"
#include "engine/image_memory.h"
#include "engine/image_sizes.h"
#include "engine/interleaved.h"
#include "engine/memory_stream.h"
#include "engine/os_header.h"
#include "engine/sum_reading.h"
#include "engine/whole_image.h"

namespace quorvex {

namespace {

struct Route {
    std::uint8_t MajorVersion;
    std::int32_t FileSize;
    const char* Line;  // takes the major version, the minor version and the file size
    std::int32_t CheckSize;
    std::size_t LaneCount;  // 1: one sum over CheckSize bytes; 2 or 4: a sum in each byte lane
};

// The rows exclude each other. A major version of 2 at 512 KB is an ST-Book image unless its
// bytes show a 256 KB image held in its first half, which takes the 256 KB row.
constexpr std::array<Route, 4> Routes{{
    {4, Size512K,
     "TOS version %d.%2.2d detected with size %d. Using standard CRC check with CHECKSIZE = "
     "512 KB.",
     Size512K, 1},
    {2, Size512K,
     "ST-Book TOS version %d.%2.2d detected with size %d. Using CRC check with CHECKSIZE = "
     "256 KB.",
     Size256K, 1},
    {2, Size256K,
     "TOS version %d.%2.2d detected with size %d. Splitting data to two parts for separate CRC "
     "checks.",
     Size256K, 2},
    {3, Size512K,
     "TOS version %d.%2.2d detected with size %d. Splitting data to four parts for separate CRC "
     "checks.",
     Size512K, 4},
}};

// ProcessImage has a check for each of these lane counts.
constexpr bool EveryRouteHasItsCheck() {
    for (const Route& Row : Routes) {
        if (Row.LaneCount != 1 && Row.LaneCount != 2 && Row.LaneCount != 4) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRouteHasItsCheck());

// True for a byte-swapped image, false for normal byte order.
bool DetectByteOrder(std::span<const std::uint8_t> Data, LogSink& Log) {
    if (Data[0] == 0x60 && Data[1] == 0x2E) {
        Log.LogMessage("Byte order: Not swapped.");
        return false;
    }
    if (Data[0] == 0x2E && Data[1] == 0x60) {
        Log.LogMessage("Byte order: Swapped.");
        return true;
    }
    throw ImageError("Invalid file format. Unable to determine byte order.");
}

const Route& FindRoute(std::uint8_t MajorVersion, std::int32_t FileSize) {
    for (const Route& Row : Routes) {
        if (Row.MajorVersion == MajorVersion && Row.FileSize == FileSize) {
            return Row;
        }
    }
    throw ImageError(UnsupportedRouteText);
}

void RequireImageSize(std::int64_t FileSize) {
    if (!IsCheckedImageSize(FileSize)) {
        throw ImageError("Unsupported file size. Only 512 KB and 256 KB images are supported.");
    }
}

struct Inspection {
    bool Swapped;
    const Route& Row;
    std::optional<SecondHalf> Held;  // what follows a 256 KB image held in a 512 KB file
};

// The inspection steps between the read and the hand-over, with their log lines: the start of
// the data, the EmuTOS refusal, the byte order, the version and the route.
Inspection Inspect(std::span<const std::uint8_t> Data, LogSink& Log) {
    Log.LogMessage("First 4 bytes of data: " + BytesToHex(Data, 4));
    if (HasEmuTosMarker(Data)) {
        Log.LogMessage("ETOS marker detected at bytes 44-47.");
        throw ImageError("EmuTOS images have no control sum.");
    }
    const bool Swapped = DetectByteOrder(Data, Log);
    const std::uint8_t MajorVersion = Swapped ? Data[3] : Data[2];
    const std::uint8_t MinorVersion = Swapped ? Data[2] : Data[3];
    auto FileSize = static_cast<std::int32_t>(Data.size());
    std::optional<SecondHalf> Held;
    if (MajorVersion == 2 && FileSize == Size512K) {
        Held = FindHeldImage(Data, Swapped);
    }
    if (Held) {
        Log.LogMessage(HeldImageLine(*Held));
        FileSize = Size256K;
    }
    const Route& Row = FindRoute(MajorVersion, FileSize);
    Log.LogMessage(Format(Row.Line, int{MajorVersion}, int{MinorVersion}, FileSize));
    return {Swapped, Row, Held};
}

class DiscardingLog : public LogSink {
  public:
    void LogMessage(const std::string&) override {}
};

// The image buffer: exactly FileSize bytes, filled by the read alone (it is not zeroed first).
class ImageBuffer {
  public:
    explicit ImageBuffer(std::int32_t FileSize)
        : Size_(static_cast<std::size_t>(FileSize)), Bytes_(AllocateImageMemory(Size_)) {}
    std::span<std::uint8_t> Data() const { return {Bytes_.get(), Size_}; }

  private:
    std::size_t Size_;
    ImageMemory Bytes_;
};

ImageBuffer ReadImage(ImageStream& FileStream, std::int32_t FileSize) {
    ImageBuffer Buffer(FileSize);
    if (ReadFromStart(FileStream, Buffer.Data()) != Buffer.Data().size()) {
        throw ImageError(ShortReadText);
    }
    return Buffer;
}

// The part of a file that starts at Offset, as a stream of its own: the second copy of a held
// image is checked and repaired where it lies.
class StreamPart : public ImageStream {
  public:
    StreamPart(ImageStream& File, std::int64_t Offset, std::int64_t Size)
        : File_(File), Offset_(Offset), Size_(Size) {}
    std::int64_t Size() override { return Size_; }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        return File_.ReadAt(Offset_ + Offset, Buffer);
    }
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        return File_.WriteAt(Offset_ + Offset, Bytes);
    }
    void Flush() override { File_.Flush(); }

  private:
    ImageStream& File_;
    std::int64_t Offset_, Size_;
};

// The verdict of two checks of one file: a wrong sum outweighs a repair, a repair a right sum.
CheckOutcome Worse(CheckOutcome A, CheckOutcome B) {
    const auto Rank = [](CheckOutcome Outcome) {
        return Outcome == CheckOutcome::SumsWrong ? 2 : Outcome == CheckOutcome::SumsRepaired;
    };
    return Rank(A) >= Rank(B) ? A : B;
}

// A 256 KB image held in a 512 KB file: its lanes are checked, and those of its copy, so
// that a repair leaves the copies equal.
CheckOutcome CheckHeldImage(std::span<std::uint8_t> Data, SecondHalf Held, ImageStream& FileStream,
                            LogSink& Log, RepairMode Mode) {
    const CheckOutcome First = ProcessSplitFile(Data, Size256K, FileStream, Log, Mode);
    if (Held != SecondHalf::Copy) {
        return First;
    }
    Log.LogMessage("The copy in the second 256 KB:");
    StreamPart Copy(FileStream, SecondCopyOffset, Size256K);
    return Worse(First, ProcessSplitFile(Data.subspan(static_cast<std::size_t>(SecondCopyOffset)),
                                         Size256K, Copy, Log, Mode));
}

OpenMode OpenModeFor(RepairMode Mode) {
    return Mode == RepairMode::Repair ? OpenMode::ReadWrite : OpenMode::ReadOnly;
}

}  // namespace

CheckOutcome ProcessFile(const std::string& FileName, LogSink& Log, RepairMode Mode) {
    // An inspection reads a pipe or a FIFO to its end; a repair needs a file to write.
    const auto FileStream = Mode == RepairMode::CheckOnly
                                ? OpenImageToInspect(FileName)
                                : OpenImageFile(FileName, OpenMode::ReadWrite);
    return ProcessImage(*FileStream, FileName, Log, Mode);
}

CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode) {
    RequireDistinctFiles(ChipPaths);
    RequireOrderOfNames(ChipPaths);
    std::vector<std::unique_ptr<ImageStream>> Chips;
    for (const std::string& Path : ChipPaths) {
        Chips.push_back(OpenImageFile(Path, OpenModeFor(Mode)));
    }
    return ProcessOpenChips(std::move(Chips), ChipPaths, Log, Mode);
}

CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode) {
    std::string Names;
    for (const std::string& Name : ChipNames) {
        Names += (Names.empty() ? "" : " + ") + FileNameOnly(Name);
    }
    ChipSetStream ChipSet(std::move(Chips));
    const std::int64_t Size = ChipSet.Size();
    if (Size > static_cast<std::int64_t>(StreamedReadLimit)) {
        return ProcessImage(ChipSet, Names, Log, Mode);  // refused by its size
    }
    // One read for the order, the check and the naming of the chips.
    std::vector<std::uint8_t> Image(static_cast<std::size_t>(Size));
    if (ReadFromStart(ChipSet, Image) != Image.size()) {
        throw ImageError(ShortReadText);
    }
    RequireMachineOrder(Image, ChipNames.size());
    MemoryStream Read(Image);
    const CheckOutcome Outcome = ProcessImage(
        Mode == RepairMode::Repair ? static_cast<ImageStream&>(ChipSet) : Read, Names, Log, Mode);
    // After a repair the set is right: only a check's wrong sums are a chip's to look at.
    if (Outcome == CheckOutcome::SumsWrong) {
        const ChipBlame Blame = BlameChips(Image, ChipNames.size());
        for (const std::size_t Chip : Blame.Chips) {
            Log.LogMessage("Wrong sum in chip file " + FileNameOnly(ChipNames[Chip]) + ".");
        }
        if (Blame.SumOverEveryChip) {
            Log.LogMessage(SumOverEveryChipLine);
        }
    }
    return Outcome;
}

ImageLayout InspectLayout(std::span<const std::uint8_t> Image) {
    RequireImageSize(static_cast<std::int64_t>(Image.size()));
    DiscardingLog Quiet;
    const Inspection Found = Inspect(Image, Quiet);
    return {Found.Swapped, Found.Row.LaneCount, Found.Row.CheckSize, Found.Held};
}

namespace {

// The lane sums of the image of Layout.CheckSize bytes at Start: lane k of N (each L bytes) has
// its high byte at (L - 2) * N + k and its low byte at (L - 1) * N + k.
void AddLaneSumPlaces(std::span<const std::uint8_t> Image, const ImageLayout& Layout,
                      std::int64_t Start, std::vector<SumPlace>& Places) {
    const auto Checked = static_cast<std::size_t>(Layout.CheckSize);
    const std::span<const std::uint8_t> Copy =
        Image.subspan(static_cast<std::size_t>(Start), Checked);
    const std::vector<SumReading> Sums = ReadLaneSums(Copy, Layout.LaneCount);
    const auto N = static_cast<std::int64_t>(Layout.LaneCount);
    const std::int64_t LaneSize = Layout.CheckSize / N;
    for (std::int64_t K = 0; K < N; ++K) {
        const SumReading& Sum = Sums[static_cast<std::size_t>(K)];
        Places.push_back({Sum.Stored != Sum.Calculated,
                          {Start + (LaneSize - 2) * N + K, Start + (LaneSize - 1) * N + K},
                          true});
    }
}

}  // namespace

std::vector<SumPlace> FindSumPlaces(std::span<const std::uint8_t> Image) {
    const ImageLayout Layout = InspectLayout(Image);
    if (Layout.LaneCount == 1) {
        const SumReading Sum = ReadRegionSum(Image, Layout.CheckSize, Layout.Swapped);
        return {
            {Sum.Stored != Sum.Calculated, {Layout.CheckSize - 2, Layout.CheckSize - 1}, false}};
    }
    std::vector<SumPlace> Places;
    AddLaneSumPlaces(Image, Layout, 0, Places);
    if (Layout.Held == SecondHalf::Copy) {
        AddLaneSumPlaces(Image, Layout, SecondCopyOffset, Places);
    }
    return Places;
}

CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode) {
    const auto FileSize = checked::Narrow<std::int32_t>(FileStream.Size());
    Log.LogMessage("");
    Log.LogMessage("File name: " + FileNameOnly(FileName));
    Log.LogMessage(Format("File size: %d bytes", FileSize));
    RequireImageSize(FileSize);
    const ImageBuffer Buffer = ReadImage(FileStream, FileSize);
    const std::span<std::uint8_t> Data = Buffer.Data();
    const Inspection Found = Inspect(Data, Log);
    if (Found.Held) {
        return CheckHeldImage(Data, *Found.Held, FileStream, Log, Mode);
    }
    switch (Found.Row.LaneCount) {
        case 2:
            return ProcessSplitFile(Data, Found.Row.CheckSize, FileStream, Log, Mode);
        case 4:
            return ProcessSplit4File(Data, Found.Row.CheckSize, FileStream, Log, Mode);
        default:  // one lane, as EveryRouteHasItsCheck holds
            return detail::CheckWholeImage(Data, Found.Row.CheckSize, FileSize, Found.Swapped,
                                           FileStream, Log, Mode);
    }
}

}  // namespace quorvex
