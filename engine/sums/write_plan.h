// Every byte that a command changes, computed before its first write: the real run writes the
// plan and the dry run prints it, so that the two can never differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"

namespace quorvex {

// Bytes that go into a file at one offset, in one write: the two bytes of a sum never apart.
// The bytes between two that change keep their values (New equals Old there).
struct PlannedRegion {
    std::int64_t Offset = 0;        // in its own file
    std::vector<std::uint8_t> New;  // what the region gets
    std::vector<std::uint8_t> Old;  // what it held when the file was read
};

// The regions of one file, in the order they are written; no two overlap.
struct FilePlan {
    std::size_t File = 0;  // which of the command's files: the image, or chip k of a chip set
    std::vector<PlannedRegion> Regions;
};

// The files that a command changes and what it changes in each; a file that keeps its bytes
// has no plan.
struct WritePlan {
    std::vector<FilePlan> Files;
    bool Empty() const { return Files.empty(); }
};

// Adds to Plan the region of Length bytes at Offset of a file whose bytes were Old and become
// New (both whole files, or both the same part of one), trimmed to its first and last byte
// that change; nothing when none does.
void PlanRegion(FilePlan& Plan, std::int64_t Offset, std::size_t Length,
                std::span<const std::uint8_t> Old, std::span<const std::uint8_t> New);

// Begins the change of every file of Plan (ImageStream::BeginChange), then writes every region
// into Files[Plan.Files[k].File], one write a region (continued after a short write), the
// regions of a file in their order, each after those before it are flushed and the file has
// shown that it still holds the region's old bytes (ImageStream::RequireRegionAsRead), then
// flushes each file that took a write. A write, a flush or a look between two that fails puts
// back the old bytes of its region's part that went in and of every region before it, wherever
// they still hold what went in, so that the files hold what they held; the error that stopped
// the run is the one raised. The success line is the caller's, once this returns.
void WritePlanned(const WritePlan& Plan, std::span<ImageStream* const> Files);

// The dry run's lines: for each file, "Dry run: would write 1A 2B at offset 524286 (0x7FFFE)
// of NAME; nothing was written." with the bytes that change, named in the file's own offsets.
// Names holds the name of each of the command's files.
void LogPlan(const WritePlan& Plan, std::span<const std::string> Names, LogSink& Log);

}  // namespace quorvex
