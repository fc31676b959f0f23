// What became of each task of a run, the exit status that follows, and how it is told: the
// log's own lines, one line per task (--brief), or nothing but the status (--quiet); and after
// a run of more than one task, a summary on standard error.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "cli/watched_output.h"
#include "engine/check/outcome.h"

namespace quorvex::cli {

enum class Telling {
    Log,    // the log's lines
    Brief,  // "PATH: correct" and the like, one line per task
    Quiet,  // nothing on standard output
};

// What a task is told by: its name ("a.img", "in -> out", "a_hi.bin + a_lo.bin") and the files
// it names, which the line of its error need not name again.
struct Subject {
    Subject(const std::string& File) : Name(File), Files{File} {}  // NOLINT: one file names itself
    Subject(std::string Told, std::vector<std::string> Named)
        : Name(std::move(Told)), Files(std::move(Named)) {}
    std::string Name;
    std::vector<std::string> Files;
};

class Tally {
  public:
    Tally(WatchedOutput& Out, std::ostream& Err, Telling How) : Out_(Out), Err_(Err), How_(How) {}

    // Flushes the task's lines, so that a run that is killed keeps the lines of every task it
    // finished (in blocks, only those before a refusal). A refused task is named on standard
    // error, since an error before its first line reads as the previous task's. Brief, when
    // given, is what --brief tells of a task that was not refused instead of its verdict.
    void Record(const Subject& Task, const Outcome& Found, const std::string& Brief = {});

    // Counts a task that names no file and tells itself in its own lines, --brief or not: the
    // self-test.
    void Count(Verdict Found) { ++Counts_[static_cast<std::size_t>(Found)]; }

    // While one lives, the tasks' lines go out in the output's large blocks and not after each
    // task: a batch of checks is told at the speed of its reading, and whoever runs it flushes
    // before each wait.
    class Blocks {
      public:
        explicit Blocks(Tally& Told) : Told_(Told) { Told_.InBlocks_ = true; }
        ~Blocks() { Told_.InBlocks_ = false; }
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;

      private:
        Tally& Told_;
    };

    // "quorvex-cli: 30 files: 26 correct, 2 repaired, 1 wrong, 1 refused" on standard error
    // when more than one task ran and anything is told.
    void Summarize() const;

    // ExitFailure when a task was refused, ExitWrongSum when one found a wrong sum or a chip
    // that differs, else ExitOk.
    int Status() const;

  private:
    WatchedOutput& Out_;
    std::ostream& Err_;
    Telling How_;
    bool InBlocks_ = false;
    std::array<int, VerdictCount> Counts_{};  // one for each Verdict
};

}  // namespace quorvex::cli
