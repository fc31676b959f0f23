// What became of each task of a run, and the exit status that follows.
#pragma once

#include <ostream>
#include <string>

#include "cli/watched_output.h"
#include "engine/guarded_check.h"

namespace quorvex::cli {

class Tally {
  public:
    Tally(WatchedOutput& Out, std::ostream& Err) : Out_(Out), Err_(Err) {}

    // Flushes the task's lines, so that a run that is killed keeps the lines of every task it
    // finished. A failed task is named by Subject on standard error, since an error before its
    // first line reads as the previous task's.
    void Record(const std::string& Subject, const GuardedOutcome& Result);

    // ExitFailure when a task failed, ExitWrongSum when one found a wrong sum, else ExitOk.
    int Status() const;

  private:
    WatchedOutput& Out_;
    std::ostream& Err_;
    bool AnyFailed_ = false;
    bool AnyWrong_ = false;
};

}  // namespace quorvex::cli
