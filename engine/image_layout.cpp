// The route table: what an image's start, version and size say of the layout of its sums.
#include "engine/image_layout.h"

#include <array>
#include <optional>
#include <vector>

#include "engine/crc16.h"
#include "engine/errors.h"
#include "engine/format.h"
#include "engine/held_image.h"
#include "engine/image_sizes.h"
#include "engine/log_sink.h"
#include "engine/os_header.h"
#include "engine/sum_reading.h"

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

// The checks are for these lane counts.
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
    const std::optional<bool> Swapped = StartsSwapped(Data);
    if (!Swapped) {
        throw ImageError("Invalid file format. Unable to determine byte order.");
    }
    Log.LogMessage(*Swapped ? "Byte order: Swapped." : "Byte order: Not swapped.");
    return *Swapped;
}

const Route& FindRoute(std::uint8_t MajorVersion, std::int32_t FileSize) {
    for (const Route& Row : Routes) {
        if (Row.MajorVersion == MajorVersion && Row.FileSize == FileSize) {
            return Row;
        }
    }
    throw ImageError(UnsupportedRouteText);
}

}  // namespace

void RequireImageSize(std::int64_t FileSize) {
    if (!IsCheckedImageSize(FileSize)) {
        throw ImageError(UnsupportedSizeText);
    }
}

ImageLayout InspectImage(std::span<const std::uint8_t> Data, LogSink& Log) {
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
    return {Swapped, Row.LaneCount, Row.CheckSize, Held};
}

ImageLayout InspectLayout(std::span<const std::uint8_t> Image) {
    RequireImageSize(static_cast<std::int64_t>(Image.size()));
    DiscardingLog Quiet;
    return InspectImage(Image, Quiet);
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

}  // namespace quorvex
