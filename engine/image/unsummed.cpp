/*
 * Recognises the TOS 1.x images, which carry no control sum, from their OS header and file size,
 * and writes the log lines that take the place of their check. FindUnsummedImage and
 * RequireWholeDump each read the header from the same start bytes. The first names a six-chip or
 * two-chip image. The second refuses a 192 KB file whose header names another major version.
 */
#include "engine/image/unsummed.h"

#include "engine/base/errors.h"
#include "engine/base/image_sizes.h"
#include "engine/image/os_header.h"

namespace quorvex {

std::optional<UnsummedImage> FindUnsummedImage(std::span<const std::uint8_t> Start,
                                               std::int64_t FileSize) {
    const std::optional<OsHeader> Header = ReadOsHeader(Start);
    if (!Header) {
        return std::nullopt;
    }
    // This size is tested first, and the EmuTOS marker is not consulted for it.
    if (FileSize == SixChipImageSize && MajorVersionOf(Header->Version) == 1) {
        return UnsummedImage{Header->Swapped, Header->Version, SixChipCount};
    }
    // The marker is tested only here, so a 256 KB EmuTOS file gets nullopt and goes on to the
    // check, which refuses it with its own message.
    if (FileSize == Size256K && MajorVersionOf(Header->Version) == 1 && !HasEmuTosMarker(Start)) {
        return UnsummedImage{Header->Swapped, Header->Version, 2};
    }
    return std::nullopt;
}

void RequireWholeDump(std::span<const std::uint8_t> Start, std::int64_t FileSize) {
    const std::optional<OsHeader> Header = ReadOsHeader(Start);
    // Any other size, an unreadable header or a 1.x header returns quietly; only a 192 KB file
    // with a major version other than 1 throws.
    if (FileSize != SixChipImageSize || !Header || MajorVersionOf(Header->Version) == 1) {
        return;
    }
    throw ImageError("The header says TOS " + VersionText(Header->Version) + ", but the file has " +
                     std::to_string(FileSize) +
                     " bytes, the size of a TOS 1.x ROM: it is a dump cut short, not a whole "
                     "image.");
}

std::string UnsummedLine(const UnsummedImage& Image, std::int64_t FileSize) {
    return "TOS " + VersionText(Image.Version) + " image of " + std::to_string(FileSize) +
           " bytes: TOS 1.x carries no control sum, so none is checked.";
}

void LogUnsummedImage(const std::string& FileName, const UnsummedImage& Image,
                      std::int64_t FileSize, LogSink& Log) {
    LogFileHeading(Log, FileName, std::to_string(FileSize));
    Log.LogMessage(UnsummedLine(Image, FileSize));
}

}  // namespace quorvex
