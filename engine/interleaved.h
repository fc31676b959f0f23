// The interleaved checks: two and four byte lanes with a sum of their own each, the routes of
// the images burnt into two or four chips.
#pragma once

#include <cstdint>
#include <span>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex {

// FileSize bytes of Data are checked; a repair patches the sums in Data and writes them into
// the file.
CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair);
CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log,
                               RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
