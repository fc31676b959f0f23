// The check of images with one sum over a region that starts at offset 0.
#pragma once

#include <cstdint>

#include "engine/check_outcome.h"
#include "engine/image_content.h"
#include "engine/log_sink.h"

namespace quorvex::detail {

// The sum sits in the region's last two bytes, high byte first in normal byte order, and
// covers the CheckSize - 2 bytes before them; a byte-swapped image is checked in normal order.
// Logs the check's lines for Sum, read so, and whether it is wrong.
bool LogRegionCheck(const SumEntry& Sum, std::int32_t CheckSize, bool Swapped, LogSink& Log,
                    RepairMode Mode);

}  // namespace quorvex::detail
