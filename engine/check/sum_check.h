// The check of a file's sums: one walk over the sums that the decision of what the file holds
// found, image by image, that logs each sum's lines and the image's verdict. A repair stores
// the sums of that same walk.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"
#include "engine/image/image_content.h"
#include "engine/sums/write_plan.h"

namespace quorvex {

// The check's lines for Sums (Content's own, or those at its places in bytes that a change
// made), image by image, the second image's after SecondImageLine unless it is empty; whether
// one of them is wrong. A sum over a region shows what it holds and what its bytes make; the
// lanes of an image show theirs one line a lane, then the image's verdict, lane by lane.
bool LogSumChecks(const ImageContent& Content, std::span<const SumEntry> Sums, LogSink& Log,
                  RepairMode Mode, std::string_view SecondImageLine = {});

// Stores each of Sums' calculated sums at its places in File, in the file's own byte order.
void StoreSums(std::span<const SumEntry> Sums, std::span<std::uint8_t> File);

// The plan that gives File (the decided file's bytes as read) the sums calculated over them.
FilePlan PlanSumRepair(const ImageContent& Content, std::span<const std::uint8_t> File);

}  // namespace quorvex
