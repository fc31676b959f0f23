#include "cli/tally.h"

#include <algorithm>
#include <vector>

#include "cli/cli.h"
#include "engine/terminal_text.h"

namespace quorvex::cli {

namespace {

// The paths that a subject names: "in -> out" two, "a_hi.bin + a_lo.bin" each chip, and any
// other subject is one.
std::vector<std::string> PathsOf(const std::string& Subject) {
    std::vector<std::string> Paths;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Arrow = Subject.find(" -> ", Start);
        const std::size_t Plus = Subject.find(" + ", Start);
        const std::size_t End = std::min(Arrow, Plus);
        Paths.push_back(Subject.substr(Start, End - Start));
        if (End == std::string::npos) {
            return Paths;
        }
        Start = End + (End == Arrow ? 4 : 3);
    }
}

// The reason of an error without the path it names between quotes when that path is in the
// subject already: "Cannot open file "x.img". No such file" becomes "Cannot open file. No such
// file", so that the line on standard error names each path once.
std::string WithoutSubject(std::string Message, const std::string& Subject) {
    for (const std::string& Path : PathsOf(Subject)) {
        // Only the path of "Cannot open file "x"" and its kind: a message that names two
        // files keeps both.
        const std::string Quoted = " \"" + Path + "\"";
        if (const std::size_t At = Message.find("file" + Quoted); At != std::string::npos) {
            Message.erase(At + 4, Quoted.size());
        }
    }
    return Message;
}

constexpr const char* VerdictNames[] = {"correct", "repaired", "wrong", "unsummed", "refused"};

const char* VerdictName(std::size_t Found, bool DryRun) {
    return DryRun && Found == static_cast<std::size_t>(Verdict::Repaired) ? "would be repaired"
                                                                          : VerdictNames[Found];
}

Verdict VerdictOf(const GuardedOutcome& Result, bool NoSum) {
    if (!Result.Outcome) {
        return Verdict::Refused;
    }
    if (NoSum) {
        return Verdict::Unsummed;
    }
    switch (*Result.Outcome) {
        case CheckOutcome::SumsRepaired:
            return Verdict::Repaired;
        case CheckOutcome::SumsWrong:
            return Verdict::Wrong;
        case CheckOutcome::SumsCorrect:
            break;
    }
    return Verdict::Correct;
}

}  // namespace

void Tally::Record(const std::string& Subject, const GuardedOutcome& Result, bool NoSum,
                   const std::string& Brief) {
    const Verdict Found = VerdictOf(Result, NoSum);
    const std::string Reason = WithoutSubject(Result.ErrorMessage, Subject);
    if (How_ == Telling::Brief) {
        const std::string Told = Found == Verdict::Refused ? std::string("refused: ") + Reason
                                 : Brief.empty()
                                     ? VerdictName(static_cast<std::size_t>(Found), DryRun_)
                                     : Brief;
        Out_.Write(EscapeControls(Subject) + ": " + EscapeControls(Told) + "\n");
    }
    Out_.Flush();
    if (Found == Verdict::Refused) {
        Err_ << "quorvex-cli: " << EscapeControls(Subject) << ": " << EscapeControls(Reason)
             << '\n';
    }
    ++Counts_[static_cast<std::size_t>(Found)];
}

void Tally::Summarize() const {
    int Tasks = 0;
    std::string Counts;
    for (std::size_t K = 0; K < Counts_.size(); ++K) {
        Tasks += Counts_[K];
        if (Counts_[K] != 0) {
            Counts += (Counts.empty() ? "" : ", ") + std::to_string(Counts_[K]) + " " +
                      VerdictName(K, DryRun_);
        }
    }
    if (Tasks > 1 && How_ != Telling::Quiet) {
        Err_ << "quorvex-cli: " << Tasks << " files: " << Counts << '\n';
    }
}

int Tally::Status() const {
    if (Counts_[static_cast<std::size_t>(Verdict::Refused)] != 0) {
        return ExitFailure;
    }
    return Counts_[static_cast<std::size_t>(Verdict::Wrong)] != 0 ? ExitWrongSum : ExitOk;
}

}  // namespace quorvex::cli
