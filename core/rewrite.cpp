/*
 * Writes the log line and the final rewrite that end a check.
 */
#include "core/rewrite.h"

namespace quorvex::detail {

std::string MismatchLine(RepairMode Mode, const std::string& What) {
    // With What empty and Mode Repair, this gives "CRC mismatch! Fixing..."; any other mode ends
    // the line with "!".
    return "CRC mismatch" + What + (Mode == RepairMode::Repair ? "! Fixing..." : "!");
}

void RewriteImage(ImageStream& FileStream, std::span<const std::uint8_t> Data, LogSink& Log) {
    FileStream.SeekToStart();
    WriteBuffer(FileStream, Data);
    FileStream.Flush();
    Log.LogMessage("File successfully updated and saved.");
}

}  // namespace quorvex::detail
