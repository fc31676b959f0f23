// Checking and repairing the control sums of one TOS ROM image, or of the chips it is burnt
// into.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex {

// Opens FileName (a full path, UTF-8), inspects it, routes it to the check that fits its
// layout and runs it, logging every step. Failures raise an Exception; the file is closed and
// the image buffer released on every path.
CheckOutcome ProcessFile(const std::string& FileName, LogSink& Log,
                         RepairMode Mode = RepairMode::Repair);

// ProcessFile on a file that is already open; FileName only names it in the log.
CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair);

// The chip files of one image, in the order of their lanes (HI then LO; lanes 0 to 3), checked
// as the image they make: image byte i is byte i / N of chip i % N. The "File name:" line names
// the chips joined by " + "; a repair writes only the sum bytes, into the chips that hold them.
// Every chip file is opened as ProcessFile opens an image; the chips must all have one size.
CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode = RepairMode::Repair);

// ProcessChipSet on chips that are already open, in the order of their
// lanes; ChipNames name them in the log, one for each chip.
CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
