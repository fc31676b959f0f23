// What every check does once it has found its verdict.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/check_outcome.h"
#include "engine/image_stream.h"
#include "engine/log_sink.h"

namespace quorvex::detail {

// The line of a check that finds every sum right.
inline constexpr const char* AlreadyCorrectLine = "CRC is already correct.";

// The mismatch line of a check: "CRC mismatch" + What + "! Fixing..." when repairing.
std::string MismatchLine(RepairMode Mode, const std::string& What = {});

// Writes SumBytes over the file's bytes at Offset, which held Original, and logs the success
// line only once they are on stable storage. The bytes from the first that changes to the last
// are written in one write, so that a plain file holds its old sums or its new ones even when
// the program is killed; a chip set writes no chip whose bytes stay as they are (its WriteAt
// skips them). The file is never extended, truncated or filled. A write that fails after part
// of the bytes went in puts Original back, so that the file holds either its old sums or its
// new ones.
// In a dry run (Mode DryRun) nothing is written: one line says what would be.
void WriteSums(ImageStream& FileStream, std::int64_t Offset, std::span<const std::uint8_t> SumBytes,
               std::span<const std::uint8_t> Original, LogSink& Log,
               RepairMode Mode = RepairMode::Repair);

// "Dry run: nothing written." lines begin so.
inline constexpr const char* DryRunPrefix = "Dry run: ";

}  // namespace quorvex::detail
