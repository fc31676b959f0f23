/*
 * Logs the lines of a check of one sum over a region and returns whether that sum is wrong, so the
 * caller knows whether to repair it.
 */
#include "engine/whole_image.h"

#include "engine/format.h"
#include "engine/sum_write.h"

namespace quorvex::detail {

bool LogRegionCheck(const SumEntry& Sum, std::int32_t CheckSize, bool Swapped, LogSink& Log,
                    RepairMode Mode) {
    Log.LogMessage(Format("Performing CRC check with CHECKSIZE = %d bytes.", CheckSize));
    // %4.4X prints four uppercase hex digits, e.g. 0x1A2B as 1A2B.
    Log.LogMessage(Format("Existing CRC: %4.4X", unsigned{Sum.Stored}));
    if (Swapped) {
        Log.LogMessage("Byte-swapping applied to data.");
    }
    Log.LogMessage(Format("Calculated CRC: %4.4X", unsigned{Sum.Calculated}));
    // A right sum ends the check with the already-correct line and no mismatch line.
    if (!Sum.Wrong()) {
        Log.LogMessage(AlreadyCorrectLine);
        return false;
    }
    Log.LogMessage(MismatchLine(Mode));
    return true;
}

}  // namespace quorvex::detail
