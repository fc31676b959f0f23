// A change of country or video standard: os_conf patched and the sums that cover it repaired,
// in one step and under the same locks, checks and flush as a repair.
#pragma once

#include <string>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"
#include "engine/os_header.h"

namespace quorvex {

// Checks the image in FileStream as the check does, quietly; an image it refuses is refused
// with the check's lines and error, and an image with a wrong sum is left as it is
// (SumsWrong), since a repair would then bless whatever made it wrong. Otherwise logs the old
// and the new values and runs the check's repair on the image as the change makes it: the
// check's usual lines, and a write of only the bytes that change (os_conf's changed byte and
// the sums of the lanes that hold it) in the file's own byte order, flushed before the success
// line. A write that fails puts the old bytes back. FileName names the image in the log as it is.
// A dry run (Mode DryRun) logs the same lines and what it would write, and writes nothing.
CheckOutcome ChangeOsConf(ImageStream& FileStream, const std::string& FileName,
                          const OsConfChange& Change, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
