// Checking and repairing the control sums of one TOS ROM image.
#pragma once

#include <string>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex {

// Reads the image in FileStream whole, inspects it, routes it to the check that fits its
// layout and runs it, logging every step; FileName names it in the log as it is (the file's
// name without its folder). Failures raise an Exception; the image buffer is released on every
// path.
CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
