/*
 * Recognizes images whose OS header can be read but which carry no control sum, and logs why no
 * sum is checked. FindUnsummedImage decides from the header and the file size alone; the
 * UnsummedImage it returns then feeds UnsummedLine and LogUnsummedImage.
 */
#include "engine/unsummed.h"

#include <algorithm>
#include <array>

#include "engine/image_file.h"
#include "engine/os_header.h"

namespace quorvex {

namespace {

constexpr std::int64_t Size256K = 262144;
constexpr std::array<std::uint8_t, 4> EmuTosMarker{'E', 'T', 'O', 'S'};
constexpr std::size_t EmuTosMarkerAt = 44;

// False for any start shorter than 48 bytes (the marker's offset 44 plus its 4 bytes), so a short
// read never matches.
bool HasEmuTosMarker(std::span<const std::uint8_t> Start) {
    return Start.size() >= EmuTosMarkerAt + EmuTosMarker.size() &&
           std::equal(EmuTosMarker.begin(), EmuTosMarker.end(), Start.begin() + EmuTosMarkerAt);
}

}  // namespace

std::optional<UnsummedImage> FindUnsummedImage(std::span<const std::uint8_t> Start,
                                               std::int64_t FileSize) {
    // Without a readable header nothing is recognized here, whatever the file's size.
    const std::optional<OsHeader> Header = ReadOsHeader(Start);
    if (!Header) {
        return std::nullopt;
    }
    // The six-chip size is taken for any version; the 256K size only when the major version is 1
    // (Version >> 8, e.g. 0x0102 gives 1) and the marker is absent.
    if (FileSize == SixChipImageSize) {
        return UnsummedImage{Header->Swapped, Header->Version, 6};
    }
    if (FileSize == Size256K && Header->Version >> 8 == 1 && !HasEmuTosMarker(Start)) {
        return UnsummedImage{Header->Swapped, Header->Version, 2};
    }
    return std::nullopt;
}

std::string UnsummedLine(const UnsummedImage& Image, std::int64_t FileSize) {
    return "TOS " + VersionText(Image.Version) + " image of " + std::to_string(FileSize) +
           " bytes: TOS 1.x carries no control sum, so none is checked.";
}

void LogUnsummedImage(const std::string& FileName, const UnsummedImage& Image,
                      std::int64_t FileSize, LogSink& Log) {
    Log.LogMessage("");
    Log.LogMessage("File name: " + FileNameOnly(FileName));
    Log.LogMessage("File size: " + std::to_string(FileSize) + " bytes");
    Log.LogMessage(UnsummedLine(Image, FileSize));
}

}  // namespace quorvex
