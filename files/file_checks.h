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

// What the check of a file does when the system lacks the descriptors or the memory to open and
// read it: refuse the file as for any failure, or throw (ResourceShortageError, std::bad_alloc)
// so that a run which does fewer things at once can take the file again.
enum class WhenShort { Refuse, Throw };

// ProcessFileGuarded's inspection of the image at Path (RepairMode::CheckOnly), its descriptor
// closed once it is read, and the outcome with the kind of a refused file told from the same
// read, as KindOfRefusedFile tells it.
Outcome InspectFile(const std::string& Path, LogSink& Log, Reading As = Reading::FromBytes,
                    WhenShort Short = WhenShort::Refuse);

// The chip files at ChipPaths, in lane order, checked as the image they make (ProcessChips):
// each opened as ProcessFile opens an image, or the ST's six read whole and only read. One file
// given twice, or names that give the chips another order, are refused before any is opened.
CheckOutcome ProcessChipSet(const std::vector<std::string>& ChipPaths, LogSink& Log,
                            RepairMode Mode = RepairMode::Repair);

// How standard input, given as "-", is named in the log and the reports.
inline constexpr std::string_view StandardInputName = "stdin";

// The report on the image file at Path, opened read-only and shared as an inspection opens it
// and closed once read;
// a Path of "-" is standard input, read to its end. A file that cannot be opened or read is
// reported Refused with the check's message. As settles a file whose bytes leave two readings.
ImageInfo DescribeImageFile(const std::string& Path, Reading As = Reading::FromBytes,
                            WhenShort Short = WhenShort::Refuse);

// What the refused file at Path most likely is (engine/refusal_hint.h), from its size and its
// first bytes; nothing when it cannot be read or is none of the kinds.
std::optional<Finding> KindOfRefusedFile(const std::string& Path);

// ChangeOsConf on the image file at Path, opened as a repair opens it (a dry run too).
CheckOutcome ChangeOsConfFile(const std::string& Path, const OsConfChange& Change, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair,
                              Reading As = Reading::FromBytes);

}  // namespace quorvex
