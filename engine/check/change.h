// What a command that writes does, planned whole from the one decision before its first write:
// the bytes it changes in the files it has open, the whole files it makes, and what it found.
// Every face carries a change out or, for a dry run, prints it, and decides nothing of its own,
// so that what a dry run says is what the real run does. A new writer is one more planner that
// puts its files into a change; carrying it out and printing it are the same for every one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"
#include "engine/base/recorded_log.h"
#include "engine/check/outcome.h"
#include "engine/image/image_content.h"
#include "engine/sums/write_plan.h"

namespace quorvex {

// A whole file that a change makes, and the lines that tell it.
struct MadeFile {
    std::string Path;                 // where it goes, UTF-8, in the face's own naming of paths
    std::vector<std::uint8_t> Bytes;  // all of it
    std::string Written;              // the real run's line once the file has its name
    // The dry run's line is "Dry run: " and Planned, what writing the bytes at the path would
    // do there (" (N bytes, new)"), Remark and a full stop.
    std::string Planned;
    std::string Remark;
};

struct Change {
    bool DryRun = false;  // printed, not carried out
    // Lines that lead the files' lines, in either run, once nothing stands in the way.
    std::vector<std::string> Notes;
    // Whole new files, put in place all or none: each complete and flushed before any of them
    // takes its name.
    std::vector<MadeFile> Made;
    // The regions of the files that the command has open (Open[k] for the plan's file k),
    // written after the new files, in the order that the same command run again completes.
    WritePlan InPlace;
    std::vector<std::string> Names;  // the log's name of each of those files
    RecordedLog After;               // lines told once the change is carried out or printed
    Outcome Result{Verdict::Correct, {}};
    // The decision that the change was planned from, where it was planned from one.
    std::optional<ImageContent> Decision;

    bool WritesNothing() const { return Made.empty() && InPlace.Empty(); }
};

// The line that a real run's in-place writes end with, once every file is flushed.
inline constexpr const char* SavedLine = "File successfully updated and saved.";

// The in-place part of Planned: for a real run, its regions written into Open (WritePlanned)
// and the success line; for a dry run, the plan's lines; nothing when it has no region.
void CarryOutInPlace(const Change& Planned, std::span<ImageStream* const> Open, LogSink& Log);

}  // namespace quorvex
