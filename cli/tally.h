// What became of each task of a run, the exit status that follows, and how it is told: the
// log's own lines, one line per task (--brief), or nothing but the status (--quiet); and after
// a run of more than one task, a summary on standard error.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "cli/watched_output.h"
#include "engine/guarded_check.h"

namespace quorvex::cli {

enum class Telling {
    Log,    // the log's lines
    Brief,  // "PATH: correct" and the like, one line per task
    Quiet,  // nothing on standard output
};

// What one task found.
enum class Verdict { Correct, Repaired, Wrong, Unsummed, Refused };

class Tally {
  public:
    // DryRun: a repair is one that would be made, and is told so.
    Tally(WatchedOutput& Out, std::ostream& Err, Telling How, bool DryRun = false)
        : Out_(Out), Err_(Err), How_(How), DryRun_(DryRun) {}

    // Flushes the task's lines, so that a run that is killed keeps the lines of every task it
    // finished. A failed task is named by Subject on standard error, since an error before its
    // first line reads as the previous task's. NoSum tells that the image carries no sum; Brief,
    // when given, is what --brief tells of a task that was not refused instead of its verdict.
    void Record(const std::string& Subject, const GuardedOutcome& Result, bool NoSum = false,
                const std::string& Brief = {});

    // "quorvex-cli: 30 files: 26 correct, 2 repaired, 1 wrong, 1 refused" on standard error
    // when more than one task ran and anything is told; a dry run's "2 would be repaired".
    void Summarize() const;

    // ExitFailure when a task failed, ExitWrongSum when one found a wrong sum, else ExitOk.
    int Status() const;

  private:
    WatchedOutput& Out_;
    std::ostream& Err_;
    Telling How_;
    bool DryRun_;
    std::array<int, 5> Counts_{};  // one for each Verdict
};

}  // namespace quorvex::cli
