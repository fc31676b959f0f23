#include "engine/sum_write.h"

#include "engine/errors.h"

namespace quorvex::detail {

namespace {

// Writes Bytes at Offset, continuing after short writes; counts into Done what went in.
void WriteAllAt(ImageStream& File, std::int64_t Offset, std::span<const std::uint8_t> Bytes,
                std::size_t& Done) {
    while (Done < Bytes.size()) {
        const std::size_t Written =
            File.WriteAt(Offset + static_cast<std::int64_t>(Done), Bytes.subspan(Done));
        if (Written == 0 || Written > Bytes.size() - Done) {
            throw StreamWriteError();
        }
        Done += Written;
    }
}

}  // namespace

std::string MismatchLine(RepairMode Mode, const std::string& What) {
    return "CRC mismatch" + What + (Mode == RepairMode::Repair ? "! Fixing..." : "!");
}

void WriteSums(ImageStream& FileStream, std::int64_t Offset, std::span<const std::uint8_t> SumBytes,
               std::span<const std::uint8_t> Original, LogSink& Log) {
    std::size_t Done = 0;
    try {
        WriteAllAt(FileStream, Offset, SumBytes, Done);
    } catch (const Exception&) {
        if (Done > 0) {
            // The error that stopped the repair is the one reported; if putting the old bytes
            // back fails as well, the file keeps what the partial write left.
            try {
                std::size_t Restored = 0;
                WriteAllAt(FileStream, Offset, Original.first(Done), Restored);
            } catch (const Exception&) {
            }
        }
        throw;
    }
    FileStream.Flush();
    Log.LogMessage("File successfully updated and saved.");
}

}  // namespace quorvex::detail
