#include "engine/sum_write.h"

#include <utility>
#include <vector>

#include "engine/crc16.h"
#include "engine/errors.h"
#include "engine/format.h"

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
    return "CRC mismatch" + What + (Mode != RepairMode::CheckOnly ? "! Fixing..." : "!");
}

// The runs of SumBytes that differ from Original, as (start, length) within the block.
std::vector<std::pair<std::size_t, std::size_t>> ChangedRuns(
    std::span<const std::uint8_t> SumBytes, std::span<const std::uint8_t> Original) {
    std::vector<std::pair<std::size_t, std::size_t>> Runs;
    for (std::size_t I = 0; I < SumBytes.size(); ++I) {
        if (SumBytes[I] == Original[I]) {
            continue;
        }
        if (!Runs.empty() && Runs.back().first + Runs.back().second == I) {
            ++Runs.back().second;
        } else {
            Runs.emplace_back(I, 1);
        }
    }
    return Runs;
}

// "would write 1A 2B at offset 524286 (0x7FFFE) and ..."
std::string PlannedWrites(std::int64_t Offset, std::span<const std::uint8_t> SumBytes,
                          const std::vector<std::pair<std::size_t, std::size_t>>& Runs) {
    std::string Text = "would write";
    for (std::size_t K = 0; K < Runs.size(); ++K) {
        const auto [Start, Length] = Runs[K];
        const auto At = Offset + static_cast<std::int64_t>(Start);
        Text += (K == 0 ? " " : " and ") +
                BytesToHex(SumBytes.subspan(Start), static_cast<std::int32_t>(Length)) +
                Format(" at offset %lld (0x%llX)", static_cast<long long>(At),
                       static_cast<unsigned long long>(At));
    }
    return Text;
}

// The bytes from the first that changes to the last, in one write: a plain file takes them in
// one system call, so that even SIGKILL finds the sums old or new, never half of each. The
// unchanged bytes between keep their values (a chip set writes no chip whose bytes are the
// same).
void WriteSums(ImageStream& FileStream, std::int64_t Offset, std::span<const std::uint8_t> SumBytes,
               std::span<const std::uint8_t> Original, LogSink& Log, RepairMode Mode) {
    const auto Runs = ChangedRuns(SumBytes, Original);
    if (Mode == RepairMode::DryRun) {
        Log.LogMessage(DryRunPrefix + PlannedWrites(Offset, SumBytes, Runs) +
                       "; nothing was written.");
        return;
    }
    if (Runs.empty()) {
        return;
    }
    const std::size_t First = Runs.front().first;
    const std::size_t Length = Runs.back().first + Runs.back().second - First;
    const std::int64_t At = Offset + static_cast<std::int64_t>(First);
    std::size_t Done = 0;
    try {
        WriteAllAt(FileStream, At, SumBytes.subspan(First, Length), Done);
    } catch (const Exception&) {
        if (Done > 0) {
            // The error that stopped the repair is the one reported; if putting the old bytes
            // back fails as well, the file keeps what the partial write left.
            try {
                std::size_t Restored = 0;
                WriteAllAt(FileStream, At, Original.subspan(First, Done), Restored);
            } catch (const Exception&) {
            }
        }
        throw;
    }
    FileStream.Flush();
    Log.LogMessage("File successfully updated and saved.");
}

}  // namespace quorvex::detail
