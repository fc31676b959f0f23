// The TOS images that carry no control sum: TOS 1.x, as the ST's 192 KB ROM (six 32 KB chips)
// and as the 256 KB ROM of the later machines (two chips). The check refuses them as it
// always has; a report on them or a split into chips says that there is no sum instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/base/image_sizes.h"
#include "engine/base/log_sink.h"

namespace quorvex {

struct UnsummedImage {
    bool Swapped;           // the file's byte pairs stand exchanged
    std::uint16_t Version;  // BCD, from the OS header
    std::size_t ChipCount;  // 6 for 192 KB, 2 for 256 KB
};

// Whether the file of FileSize bytes that starts with Start is such an image: 196608 bytes
// of major version 1, or 262144 bytes of major version 1 without the EmuTOS marker
// (which the check refuses by its own message). Start holds at least the first 48 bytes.
std::optional<UnsummedImage> FindUnsummedImage(std::span<const std::uint8_t> Start,
                                               std::int64_t FileSize);

// Raises ImageError for a file of TOS 1.x's 192 KB whose header names a later version: what
// the header says and the size show a dump cut short.
void RequireWholeDump(std::span<const std::uint8_t> Start, std::int64_t FileSize);

// The log line that takes the place of a check: "TOS 1.04 image of 196608 bytes: ..."
std::string UnsummedLine(const UnsummedImage& Image, std::int64_t FileSize);

// The lines that stand for the check of such an image: the empty line, the "File name:" and
// "File size:" lines that a check starts with, and UnsummedLine.
void LogUnsummedImage(const std::string& FileName, const UnsummedImage& Image,
                      std::int64_t FileSize, LogSink& Log);

}  // namespace quorvex
