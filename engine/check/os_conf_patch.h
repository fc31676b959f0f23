// A change of country or video standard: os_conf patched and the sums that cover it repaired,
// in one step and under the same locks, checks and flush as a repair.
#pragma once

#include <string>

#include "engine/base/check_outcome.h"
#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"
#include "engine/image/image_content.h"
#include "engine/image/os_header.h"

namespace quorvex {

// Decides what the file in FileStream holds, from its bytes as read, quietly; a file it
// refuses is refused with the check's lines and error, and an image with a wrong sum is left as
// it is (SumsWrong), since a repair would then bless whatever made it wrong, unless its os_conf
// says what Change asks for already and the wrong sum covers the byte that the change writes
// (a change cut short), which is then completed. Then
// computes every byte that changes in memory from that one decision (os_conf in each image the
// file holds, and the sums that cover it, in the file's own byte order), logs the old and the
// new values, the check's lines for the changed bytes, and writes them as one plan, flushed
// before the success line. FileName names the image in the log as it is. A dry run (Mode
// DryRun) logs the same lines and the plan, and writes nothing. As settles a file whose bytes
// leave two readings.
CheckOutcome ChangeOsConf(ImageStream& FileStream, const std::string& FileName,
                          const OsConfChange& Change, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair, Reading As = Reading::FromBytes);

}  // namespace quorvex
