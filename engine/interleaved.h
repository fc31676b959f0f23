// The interleaved checks: two and four byte lanes with a sum of their own each, the routes of
// the images burnt into two or four chips.
#pragma once

#include <cstdint>
#include <span>

#include "engine/check_outcome.h"
#include "engine/image_content.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex {

// FileSize bytes of Data are checked as one image of 2 or 4 lanes; a repair writes the sums
// that change into the file.
CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair);
CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log,
                               RepairMode Mode = RepairMode::Repair);

// The lines of the check of one image's lane sums (2 or 4, in lane order); whether one is
// wrong.
bool LogLaneChecks(std::span<const SumEntry> Sums, LogSink& Log, RepairMode Mode);

}  // namespace quorvex
