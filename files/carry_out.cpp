/*
 * Carries out a planned Change: logs its notes, then handles the new files it makes, checking and
 * describing them in a dry run or else writing them and logging each one's line, and finally
 * passes the change to CarryOutInPlace.
 */
#include "files/carry_out.h"

#include <vector>

#include "engine/sums/sum_write.h"

namespace quorvex {

namespace {

std::vector<NewFile> NewFilesOf(const Change& Planned) {
    std::vector<NewFile> Files;
    for (const MadeFile& Made : Planned.Made) {
        Files.push_back({Made.Path, Made.Bytes});
    }
    return Files;
}

void PrintNewFiles(const Change& Planned, ExistingFile IfExists, LogSink& Log) {
    // The new files are checked against IfExists even in a dry run, so a clash raises its error
    // before any dry-run line is logged.
    CheckNewFiles(NewFilesOf(Planned), IfExists);
    for (const MadeFile& Made : Planned.Made) {
        Log.LogMessage(detail::DryRunPrefix + Made.Planned +
                       NewFileEffect(Made.Path, Made.Bytes, IfExists) + Made.Remark + ".");
    }
}

}  // namespace

void CarryOut(const Change& Planned, std::span<ImageStream* const> Open, ExistingFile IfExists,
              LogSink& Log) {
    for (const std::string& Note : Planned.Notes) {
        Log.LogMessage(Note);
    }
    if (!Planned.Made.empty()) {
        if (Planned.DryRun) {
            PrintNewFiles(Planned, IfExists, Log);
        } else {
            WriteNewFiles(NewFilesOf(Planned), IfExists);
            for (const MadeFile& Made : Planned.Made) {
                Log.LogMessage(Made.Written);
            }
        }
    }
    // Runs after the new files in both modes, also when the change makes no new file.
    CarryOutInPlace(Planned, Open, Log);
}

}  // namespace quorvex
