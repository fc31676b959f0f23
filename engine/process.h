// Checking and repairing the control sums of one TOS ROM image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex {

enum class RepairMode {
    Repair,     // a wrong sum is patched in the file
    CheckOnly,  // a wrong sum is reported; nothing is written
};

enum class CheckOutcome {
    SumsCorrect,
    SumsRepaired,
    SumsWrong,  // only in CheckOnly mode
};

// Opens FileName (a full path, UTF-8), inspects it, routes it to the check that fits its
// layout and runs it, logging every step. Failures raise an Exception; the file is closed and
// the image buffer released on every path.
CheckOutcome ProcessFile(const std::string& FileName, LogSink& Log,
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

struct GuardedOutcome {
    std::optional<CheckOutcome> Outcome;  // nothing when the run ended with an error
    std::string ErrorMessage;             // that error's message
};

// Task inside the guard of an interactive check: any error it raises becomes the one log line
// "Error: " followed by the error's message.
GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task);

// ProcessFile inside that guard.
GuardedOutcome ProcessFileGuarded(const std::string& FileName, LogSink& Log,
                                  RepairMode Mode = RepairMode::Repair);

// ProcessFile on a file that is already open; FileName only names it in the log.
CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair);

struct ImageLayout {
    bool Swapped;                // the image's byte pairs stand exchanged
    std::size_t LaneCount;       // the byte lanes its route checks: 2 or 4, or 1 for one region
    std::int32_t CheckSize = 0;  // the bytes its check covers: the region, or the whole image
};

// What the inspection of ProcessImage finds for Image (a whole file), without a log line; an
// image it refuses raises the same error.
ImageLayout InspectLayout(std::span<const std::uint8_t> Image);

// The interleaved checks: two and four byte lanes with a sum of their own each. FileSize bytes
// of Data are checked; a repair patches the sums in Data and writes them into the file.
CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair);
CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log,
                               RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
