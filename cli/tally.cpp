#include "cli/tally.h"

#include "cli/cli.h"
#include "engine/terminal_text.h"

namespace quorvex::cli {

namespace {

// The reason of an error without the path it names between quotes when that path is the
// subject already: "Cannot open file "x.img". No such file" becomes "Cannot open file. No such
// file", so that the line on standard error names the path once.
std::string WithoutSubject(const std::string& Message, const std::string& Subject) {
    const std::string Quoted = " \"" + Subject + "\"";
    const std::size_t At = Message.find(Quoted);
    if (At == std::string::npos) {
        return Message;
    }
    return Message.substr(0, At) + Message.substr(At + Quoted.size());
}

}  // namespace

void Tally::Record(const std::string& Subject, const GuardedOutcome& Result) {
    Out_.Flush();
    if (!Result.Outcome) {
        Err_ << "quorvex-cli: " << EscapeControls(Subject) << ": "
             << EscapeControls(WithoutSubject(Result.ErrorMessage, Subject)) << '\n';
    }
    AnyFailed_ = AnyFailed_ || !Result.Outcome;
    AnyWrong_ = AnyWrong_ || Result.Outcome == CheckOutcome::SumsWrong;
}

int Tally::Status() const {
    if (AnyFailed_) {
        return ExitFailure;
    }
    return AnyWrong_ ? ExitWrongSum : ExitOk;
}

}  // namespace quorvex::cli
