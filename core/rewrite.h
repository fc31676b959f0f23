// What every check does once it has found its verdict.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/image_stream.h"
#include "core/log_sink.h"
#include "core/process.h"

namespace quorvex::detail {

// The mismatch line of a check: "CRC mismatch" + What + "! Fixing..." when repairing.
std::string MismatchLine(RepairMode Mode, const std::string& What = {});

// Rewrites the whole file from Data and logs the success line only once the bytes are on
// stable storage.
void RewriteImage(ImageStream& FileStream, std::span<const std::uint8_t> Data, LogSink& Log);

}  // namespace quorvex::detail
