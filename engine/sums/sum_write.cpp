/*
 * Builds the mismatch line that every check logs, with the fixing note unless only checking.
 */
#include "engine/sums/sum_write.h"

namespace quorvex::detail {

std::string MismatchLine(RepairMode Mode, const std::string& What) {
    return "CRC mismatch" + What + (Mode != RepairMode::CheckOnly ? "! Fixing..." : "!");
}

}  // namespace quorvex::detail
