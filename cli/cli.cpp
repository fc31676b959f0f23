#include "cli/cli.h"

#include <ostream>
#include <vector>

#include "cli/terminal_text.h"
#include "core/process.h"
#include "core/self_test.h"
#include "quorvex_version.h"

namespace quorvex::cli {

namespace {

constexpr const char* Usage =
    "Usage: quorvex-cli [--check] IMAGE...\n"
    "       quorvex-cli --self-test\n"
    "       quorvex-cli --help | --version\n"
    "\n"
    "Checks the CRC-16 control sums of 256 KB and 512 KB TOS ROM images and repairs\n"
    "wrong sums in place, printing the operation log.\n"
    "\n"
    "  --check      inspect only: open each image read-only and write nothing\n"
    "  --self-test  print the CRC of \"123456789\" next to the expected value 31C3\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when every image is fine, 1 when --check found a wrong sum,\n"
    "2 when an image failed or the command line was wrong.\n";

// Prints each line with its control characters escaped, so that a file name can neither
// break a line in two nor drive the terminal.
class StreamLog : public LogSink {
  public:
    explicit StreamLog(std::ostream& Out) : Out_(Out) {}
    void LogMessage(const std::string& Msg) override { Out_ << EscapeControls(Msg) << '\n'; }

  private:
    std::ostream& Out_;
};

struct Request {
    bool Help = false;
    bool Version = false;
    bool SelfTest = false;
    bool CheckOnly = false;
    std::vector<std::string> Images;
};

// Returns the reason when the command line is not one the tool understands.
std::string Parse(std::span<const std::string> Args, Request& Into) {
    bool OptionsEnded = false;
    for (const std::string& Arg : Args) {
        if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
            Into.Images.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnded = true;
        } else if (Arg == "--help" || Arg == "-h") {
            Into.Help = true;
        } else if (Arg == "--version") {
            Into.Version = true;
        } else if (Arg == "--self-test") {
            Into.SelfTest = true;
        } else if (Arg == "--check") {
            Into.CheckOnly = true;
        } else {
            return "unknown option '" + Arg + "'";
        }
    }
    if (Into.Help || Into.Version) {
        return {};
    }
    if (Into.SelfTest && (Into.CheckOnly || !Into.Images.empty())) {
        return "--self-test takes no images";
    }
    if (!Into.SelfTest && Into.Images.empty()) {
        return "no image given";
    }
    return {};
}

int CheckImages(const Request& Job, std::ostream& Out, std::ostream& Err) {
    StreamLog Log(Out);
    const RepairMode Mode = Job.CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair;
    bool AnyFailed = false;
    bool AnyWrong = false;
    for (const std::string& Image : Job.Images) {
        const GuardedOutcome Result = ProcessFileGuarded(Image, Log, Mode);
        // Each image's lines are out before the next one starts: a run that is killed keeps
        // the lines of every image it finished.
        Out.flush();
        if (!Result.Outcome) {
            // Names the image, since an error before its first line reads as the previous one's.
            Err << "quorvex-cli: " << EscapeControls(Image) << ": "
                << EscapeControls(Result.ErrorMessage) << '\n';
        }
        AnyFailed = AnyFailed || !Result.Outcome;
        AnyWrong = AnyWrong || Result.Outcome == CheckOutcome::SumsWrong;
    }
    if (AnyFailed || !Out) {
        return ExitFailure;
    }
    return AnyWrong ? ExitWrongSum : ExitOk;
}

}  // namespace

int Run(std::span<const std::string> Args, std::ostream& Out, std::ostream& Err) {
    Request Job;
    if (const std::string Problem = Parse(Args, Job); !Problem.empty()) {
        Err << "quorvex-cli: " << Problem << '\n' << Usage;
        return ExitFailure;
    }
    if (Job.Help) {
        Out << Usage;
        return ExitOk;
    }
    if (Job.Version) {
        Out << "quorvex-cli " << Version << '\n';
        return ExitOk;
    }
    if (Job.SelfTest) {
        StreamLog Log(Out);
        RunSelfTest(Log);
        return ExitOk;
    }
    return CheckImages(Job, Out, Err);
}

}  // namespace quorvex::cli
