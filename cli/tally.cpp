/*
 * Record counts each task's verdict in Counts_ and tells it as the chosen Telling asks: a --brief
 * line, a flush of standard output, and for a refusal a line on standard error. Summarize and
 * Status read those counts only after every task has been recorded. Summarize flushes standard
 * output first, so that its line on standard error comes after every task's lines.
 */
#include "cli/tally.h"

#include <algorithm>

#include "cli/exit_status.h"
#include "engine/base/terminal_text.h"

namespace quorvex::cli {

namespace {

// The refusal's reason, without the file it names when the task's name names that file
// already, so that the line on standard error names each path once.
std::string ReasonOf(const Refusal& Why, const Subject& Task) {
    // A refusal whose File is one of the task's own files gets the shorter WithoutFile text: task
    // "a.img" refused for "a.img" is not named twice. An empty File keeps the full Message.
    const bool Named = !Why.File.empty() && std::find(Task.Files.begin(), Task.Files.end(),
                                                      Why.File) != Task.Files.end();
    return Named ? Why.WithoutFile : Why.Message;
}

int CountOf(const std::array<int, VerdictCount>& Counts, Verdict Found) {
    return Counts[static_cast<std::size_t>(Found)];
}

}  // namespace

void Tally::Record(const Subject& Task, const Outcome& Found, const std::string& Brief) {
    const bool Refused = Found.Found == Verdict::Refused;
    const std::string Reason = Refused ? ReasonOf(Found.Why, Task) : std::string();
    if (How_ == Telling::Brief) {
        const std::string Told = Refused         ? std::string("refused: ") + Reason
                                 : Brief.empty() ? VerdictWord(Found.Found)
                                                 : Brief;
        Out_.Write(EscapeControls(Task.Name) + ": " + EscapeControls(Told) + "\n");
    }
    // Outside blocks every task is flushed. Inside them only a refusal flushes, so that earlier
    // tasks' lines are out before the error line names this task.
    if (Refused || !InBlocks_) {
        Out_.Flush();
    }
    if (Refused) {
        Err_ << "quorvex-cli: " << EscapeControls(Task.Name) << ": " << EscapeControls(Reason)
             << '\n';
    }
    // Counts_ is indexed by the verdict's value, so that value must stay below VerdictCount.
    ++Counts_[static_cast<std::size_t>(Found.Found)];
}

void Tally::Summarize() const {
    int Tasks = 0;
    std::string Counts;
    // Verdicts with a count of zero are left out: counts of 3 correct and 1 refused give "3
    // correct, 1 refused" and Tasks 4.
    for (std::size_t K = 0; K < Counts_.size(); ++K) {
        Tasks += Counts_[K];
        if (Counts_[K] != 0) {
            Counts += (Counts.empty() ? "" : ", ") + std::to_string(Counts_[K]) + " " +
                      SummaryWord(static_cast<Verdict>(K));
        }
    }
    // A single task gets no summary, and neither does --quiet.
    if (Tasks > 1 && How_ != Telling::Quiet) {
        Out_.Flush();  // the summary comes after every task's lines
        Err_ << "quorvex-cli: " << Tasks << " files: " << Counts << '\n';
    }
}

int Tally::Status() const {
    // A refusal outranks a wrong sum or a differing chip.
    if (CountOf(Counts_, Verdict::Refused) != 0) {
        return ExitFailure;
    }
    const bool Found = CountOf(Counts_, Verdict::Wrong) + CountOf(Counts_, Verdict::Differs) != 0;
    return Found ? ExitWrongSum : ExitOk;
}

}  // namespace quorvex::cli
