// The check of images with one sum over a region that starts at offset 0.
#pragma once

#include <cstdint>
#include <span>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex::detail {

// The sum sits in the region's last two bytes, high byte first in normal byte order, and
// covers the CheckSize - 2 bytes before them. A byte-swapped image is checked in normal order
// and written back in its own order, so a repair changes only the two sum bytes of the file.
CheckOutcome CheckWholeImage(std::span<std::uint8_t> Data, std::int32_t CheckSize,
                             std::int32_t FileSize, bool Swapped, ImageStream& FileStream,
                             LogSink& Log, RepairMode Mode);

}  // namespace quorvex::detail
