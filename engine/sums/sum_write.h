// The lines that every check ends with once it has found its verdict.
#pragma once

#include <string>

#include "engine/base/check_outcome.h"

namespace quorvex::detail {

// The line of a check that finds every sum right.
inline constexpr const char* AlreadyCorrectLine = "CRC is already correct.";

// The mismatch line of a check: "CRC mismatch" + What + "! Fixing..." when repairing.
std::string MismatchLine(RepairMode Mode, const std::string& What = {});

// "Dry run: nothing written." lines begin so.
inline constexpr const char* DryRunPrefix = "Dry run: ";

}  // namespace quorvex::detail
