// The checks of image files named by their paths: each file opened and locked as the check
// needs it, closed on every path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"
#include "engine/check/guarded_check.h"
#include "engine/check/refusal_hint.h"
#include "engine/image/image_content.h"
#include "engine/image/os_header.h"
#include "engine/report/image_info.h"

namespace quorvex {

// Opens FileName (UTF-8) and checks it, logging it by its name without the folder. A repair
// opens it for writing with no other opener; an inspection reads a pipe or a FIFO to its end.
// As settles a file whose bytes leave two readings.
CheckOutcome ProcessFile(const std::string& FileName, LogSink& Log,
                         RepairMode Mode = RepairMode::Repair, Reading As = Reading::FromBytes);

// ProcessFile inside the guard of RunGuarded.
GuardedOutcome ProcessFileGuarded(const std::string& FileName, LogSink& Log,
                                  RepairMode Mode = RepairMode::Repair,
                                  Reading As = Reading::FromBytes);

// The chip files at ChipPaths, in lane order, checked as the image they make (ProcessChips):
// each opened as ProcessFile opens an image, or the ST's six read whole and only read. One file
// given twice, or names that give the chips another order, are refused before any is opened.
CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode = RepairMode::Repair);

// How standard input, given as "-", is named in the log and the reports.
inline constexpr std::string_view StandardInputName = "stdin";

// The report on the image file at Path, opened read-only and shared as an inspection opens it;
// a Path of "-" is standard input, read to its end. A file that cannot be opened or read is
// reported Refused with the check's message. As settles a file whose bytes leave two readings.
ImageInfo DescribeImageFile(const std::string& Path, Reading As = Reading::FromBytes);

// What the refused file at Path most likely is (engine/refusal_hint.h), from its size and its
// first bytes; nothing when it cannot be read or is none of the kinds.
std::optional<Finding> KindOfRefusedFile(const std::string& Path);

// ChangeOsConf on the image file at Path, opened as a repair opens it (a dry run too).
CheckOutcome ChangeOsConfFile(const std::string& Path, const OsConfChange& Change, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair,
                              Reading As = Reading::FromBytes);

}  // namespace quorvex
