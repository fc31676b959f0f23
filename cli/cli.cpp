// quorvex-cli's run: the request read, each command's tasks run in turn inside the guard, and
// the tally's exit status.
#include "cli/cli.h"

#include <optional>
#include <ostream>
#include <vector>

#include "cli/arguments.h"
#include "cli/chip_commands.h"
#include "cli/diff_command.h"
#include "cli/help_text.h"
#include "cli/next_steps.h"
#include "cli/ordered_work.h"
#include "cli/tally.h"
#include "cli/verify_command.h"
#include "cli/watched_output.h"
#include "engine/base/errors.h"
#include "engine/base/json_text.h"
#include "engine/base/recorded_log.h"
#include "engine/base/terminal_text.h"
#include "engine/check/guarded_check.h"
#include "engine/check/os_conf_patch.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/crc/self_test.h"
#include "engine/report/info_block.h"
#include "engine/report/verify_report.h"
#include "files/file_checks.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "quorvex_version.h"

namespace quorvex::cli {

namespace {

// Prints each line with its control characters escaped, so that a file name can neither
// break a line in two nor drive the terminal; a finding is followed by the options that take
// the next step.
class StreamLog : public LogSink {
  public:
    explicit StreamLog(WatchedOutput& Out) : Out_(Out) {}
    void LogMessage(const std::string& Msg) override { Out_.Write(EscapeControls(Msg) + '\n'); }
    void FollowFinding(Finding Found) override { LogMessage(CommandLineStep(Found)); }

  private:
    WatchedOutput& Out_;
};

// What every command's run has at hand: the log, which is standard output only when the log
// is what is told.
struct Session {
    const Request& Asked;
    WatchedOutput& Out;
    std::ostream& Err;
    LogSink& Log;
    Tally& Results;

    NewFiles Writing() const {
        return {Asked.Force ? ExistingFile::Replace : ExistingFile::Keep, Asked.DryRun};
    }
    // A repair, or with --dry-run what a repair would write.
    RepairMode Repairing() const { return Asked.DryRun ? RepairMode::DryRun : RepairMode::Repair; }
};

// The outcome for the image at Path, and after a refusal a line of its own on standard error
// with the options of the next step, where the error found one.
void RecordImage(const Session& The, const std::string& Path, const Outcome& Found) {
    The.Results.Record(Path, Found);
    if (Found.Why.Kind) {
        The.Err << "quorvex-cli: " << EscapeControls(Path) << ": "
                << CommandLineStep(*Found.Why.Kind) << '\n';
    }
}

// The image at Path checked with its lines in Log; only the check's own refusals are of what
// the file is.
Outcome CheckImageFile(const Session& The, const std::string& Path, LogSink& Log, RepairMode Mode) {
    Outcome Found = OutcomeOf(ProcessFileGuarded(Path, Log, Mode, The.Asked.As), Mode);
    if (Found.Found == Verdict::Refused && !Found.Why.Kind) {
        Found.Why.Kind = KindOfRefusedFile(Path);
    }
    return Found;
}

void CheckStandardInput(const Session& The) {
    const std::string Name(StandardInputName);
    The.Results.Record(Name, OutcomeOf(RunGuarded(The.Log, [&] {
                           return ProcessImage(*ReadStandardInput(), Name, The.Log,
                                               RepairMode::CheckOnly, The.Asked.As);
                       })));
}

// A repair writes its files one after the other.
void CheckImagesInTurn(const Session& The, RepairMode Mode) {
    for (const std::string& Image : The.Asked.Files) {
        if (Image == "-") {
            CheckStandardInput(The);
        } else {
            RecordImage(The, Image, CheckImageFile(The, Image, The.Log, Mode));
        }
    }
}

// A command that only reads its files works on them side by side: Work(File, Short) on a
// thread for each processor, at most eight, and Tell(File, Result) on the calling thread in the
// files' order, so that what is told is what taking them one after the other tells. Work throws
// when a file cannot be had for want of descriptors or memory and Short allows it; the file is
// then taken again when fewer run. Standard input, which Work leaves alone (Result empty), is
// read in its turn by Tell. The lines go out in large blocks, and whenever the batch has waited
// a moment for a file.
template <typename Result, typename WorkOnFile, typename TellOfFile>
void EachFileSideBySide(const Session& The, const WorkOnFile& Work, const TellOfFile& Tell) {
    const std::vector<std::string>& Files = The.Asked.Files;
    std::vector<std::optional<Result>> Results(Files.size());
    const unsigned Workers = WorkersFor(Files.size());
    // Files ahead of the one told for each thread: enough that one slow file, or a thread that
    // the system leaves waiting for a while, does not keep the others waiting; each holds only
    // its lines and verdict.
    constexpr std::size_t AheadPerWorker = 64;
    const Tally::Blocks InBlocks(The.Results);
    WorkInOrder(
        Files.size(), Workers, AheadPerWorker * Workers,
        [&](std::size_t K, bool Alone) {
            if (Files[K] == "-") {
                return WorkDone::Done;
            }
            try {
                Results[K].emplace(Work(Files[K], Alone ? WhenShort::Refuse : WhenShort::Throw));
            } catch (const ResourceShortageError&) {
                return WorkDone::Short;
            }
            return WorkDone::Done;
        },
        [&](std::size_t K) {
            Tell(Files[K], Results[K]);
            Results[K].reset();
        },
        [&] { The.Out.Flush(); });
}

// A check's lines kept until its turn, and its outcome.
struct ImageCheck {
    RecordedLog Lines;
    Outcome Found;
};

void CheckImages(const Session& The) {
    if (!The.Asked.CheckOnly) {
        return CheckImagesInTurn(The, The.Repairing());
    }
    EachFileSideBySide<ImageCheck>(
        The,
        [&](const std::string& Image, WhenShort Short) {
            ImageCheck Check;
            Check.Found = InspectFile(Image, Check.Lines, The.Asked.As, Short);
            return Check;
        },
        [&](const std::string& Image, const std::optional<ImageCheck>& Check) {
            if (!Check) {
                return CheckStandardInput(The);
            }
            Check->Lines.ShowIn(The.Log);
            RecordImage(The, Image, Check->Found);
        });
}

void DescribeImages(const Session& The) {
    const bool Told = !The.Asked.Brief && !The.Asked.Quiet;
    EachFileSideBySide<ImageInfo>(
        The,
        [&](const std::string& Image, WhenShort Short) {
            return DescribeImageFile(Image, The.Asked.As, Short);
        },
        [&](const std::string& Image, const std::optional<ImageInfo>& Described) {
            std::optional<ImageInfo> FromStandardInput;
            const ImageInfo& Info =
                Described ? *Described
                          : FromStandardInput.emplace(DescribeImageFile(Image, The.Asked.As));
            if (Told) {
                The.Out.Write(The.Asked.Json ? ImageInfoJson(Info) + "\n" : InfoBlock(Info));
            }
            RecordImage(The, Info.File, {Info.Status, Info.Why});
        });
}

void ChangeHeaders(const Session& The) {
    for (const std::string& Image : The.Asked.Files) {
        const GuardedOutcome Result = RunGuarded(The.Log, [&] {
            return ChangeOsConfFile(Image, The.Asked.Change, The.Log, The.Repairing(),
                                    The.Asked.As);
        });
        RecordImage(The, Image, OutcomeOf(Result, The.Repairing()));
    }
}

// Dumps are evidence: only --repair writes them.
void CheckChipSet(const Session& The) {
    const RepairMode Mode = The.Asked.RepairChips ? The.Repairing() : RepairMode::CheckOnly;
    const GuardedOutcome Result =
        RunGuarded(The.Log, [&] { return ProcessChipSet(The.Asked.Files, The.Log, Mode); });
    The.Results.Record({ChipSetName(The.Asked.Files), The.Asked.Files}, OutcomeOf(Result, Mode));
}

// One file twice, or one name twice (Clash, the image whose chip files would take an earlier
// one's names): the second split would replace the first one's chips. Refused before any chip
// is written.
GuardedOutcome RequireOneSplitPerChipSet(const Session& The, const std::string& Clash) {
    return RunGuarded(The.Log, [&] {
        RequireDistinctFiles(The.Asked.Files);
        if (!Clash.empty()) {
            throw ImageError(
                "Its chip files would have the names of another image's of this run; no chip "
                "file written.");
        }
        return CheckOutcome::SumsCorrect;
    });
}

// A split with --json: {"file", "status", "chips"}, each chip where it goes.
std::string SplitJson(const std::string& Image, const Outcome& Found,
                      const std::vector<CardEntry>& Card) {
    std::string Json = "{\"file\":";
    Json += JsonString(Image);
    Json += ",\"status\":";
    Json += JsonString(VerdictWord(Found.Found));
    Json += ",\"chips\":[";
    for (std::size_t K = 0; K < Card.size(); ++K) {
        Json += K == 0 ? "" : ",";
        Json += CardEntryJson(Card[K]);
    }
    return Json + "]}";
}

void SplitImages(const Session& The) {
    const std::vector<std::string>& Images = The.Asked.Files;
    const std::string Clash = ImageSharingChipNames(Images);
    if (const GuardedOutcome Distinct = RequireOneSplitPerChipSet(The, Clash); !Distinct.Outcome) {
        The.Results.Record(Clash.empty() ? Subject{ChipSetName(Images), Images} : Subject{Clash},
                           OutcomeOf(Distinct));
        return;
    }
    const SplitAsked Asked{The.Asked.Lanes,    The.Asked.As,    The.Asked.ChipSize,
                           The.Asked.WordWide, The.Asked.Order, The.Asked.PartName,
                           The.Asked.Format};
    for (const std::string& Image : Images) {
        if (!The.Asked.Json) {
            RecordImage(The, Image, SplitImageFile(Image, Asked, The.Writing(), The.Log));
            continue;
        }
        DiscardingLog Unprinted;
        std::vector<CardEntry> Card;
        const Outcome Found = SplitImageFile(Image, Asked, The.Writing(), Unprinted, &Card);
        The.Log.LogMessage(SplitJson(Image, Found, Card));
        RecordImage(The, Image, Found);
    }
}

void JoinChips(const Session& The) {
    const std::vector<std::string>& Files = The.Asked.Files;
    The.Results.Record(Files[0], JoinChipFiles(Files[0], {Files.begin() + 1, Files.end()},
                                               The.Writing(), The.Log));
}

void SwapImage(const Session& The) {
    const std::vector<std::string>& Files = The.Asked.Files;
    The.Results.Record({Files[0] + " -> " + Files[1], {Files[0], Files[1]}},
                       SwapFile(Files[0], Files[1], The.Writing(), The.Log));
}

// With --json a refusal is a JSON object too, so that a script's JSON reader takes every line;
// with --brief the one line names each differing chip with its diagnosis.
void VerifyChips(const Session& The) {
    const std::vector<std::string>& Files = The.Asked.Files;
    VerifyReport Report{};
    DiscardingLog Unprinted;
    const GuardedOutcome Result =
        RunGuarded(The.Asked.Json ? static_cast<LogSink&>(Unprinted) : The.Log, [&] {
            Report = VerifyChipFiles(Files[0], {Files.begin() + 1, Files.end()}, The.Asked.Json,
                                     The.Log);
            return Report.Outcome;
        });
    if (!Result.Outcome && The.Asked.Json) {
        The.Log.LogMessage(VerifyRefusalJson(Files[0], Result.Error.Message));
    }
    The.Results.Record(Files[0], OutcomeOf(Result), Report.Brief);
}

// A fast pass that disagrees with the bit loop makes every check wrong: the self-test's failure
// is told as a wrong sum's, by the exit status 1.
void TestCrcPasses(const Session& The) {
    The.Results.Count(RunSelfTest(The.Log) ? Verdict::Correct : Verdict::Wrong);
}

// With --json a refusal is a JSON object too, as a verify's is.
void DiffTwoFiles(const Session& The) {
    const std::string& Old = The.Asked.Files[0];
    const std::string& New = The.Asked.Files[1];
    ImageDiff Diff;
    DiscardingLog Unprinted;
    const GuardedOutcome Result =
        RunGuarded(The.Asked.Json ? static_cast<LogSink&>(Unprinted) : The.Log, [&] {
            Diff = DiffFiles(Old, New, The.Asked.Lanes);
            return Diff.Same() ? CheckOutcome::SumsCorrect : CheckOutcome::ChipsDiffer;
        });
    if (!Result.Outcome) {
        if (The.Asked.Json) {
            The.Log.LogMessage(VerifyRefusalJson(Old, Result.Error.Message));
        }
    } else if (The.Asked.Json) {
        The.Log.LogMessage(ImageDiffJson(Diff, Old, New));
    } else {
        for (const std::string& Line : ImageDiffLines(Diff, Old, New)) {
            The.Log.LogMessage(Line);
        }
    }
    The.Results.Record({Old + " -> " + New, {Old, New}}, OutcomeOf(Result),
                       Result.Outcome ? ImageDiffBrief(Diff) : std::string());
}

void RunCommand(const Session& The) {
    switch (The.Asked.Action) {
        case Command::Repair:
            return CheckImages(The);
        case Command::Info:
            return DescribeImages(The);
        case Command::SetHeader:
            return ChangeHeaders(The);
        case Command::ChipSet:
            return CheckChipSet(The);
        case Command::Split:
            return SplitImages(The);
        case Command::Join:
            return JoinChips(The);
        case Command::Swap:
            return SwapImage(The);
        case Command::Verify:
            return VerifyChips(The);
        case Command::Diff:
            return DiffTwoFiles(The);
        case Command::SelfTest:
            return TestCrcPasses(The);
    }
}

int RunRequest(const Request& Asked, WatchedOutput& Out, std::ostream& Err) {
    if (Asked.Help) {
        Out.Write(HelpText());
        return ExitOk;
    }
    if (Asked.Version) {
        Out.Write(std::string("quorvex-cli ") + Version + "\n");
        return ExitOk;
    }
    const Telling How = Asked.Quiet ? Telling::Quiet : Asked.Brief ? Telling::Brief : Telling::Log;
    StreamLog Printed(Out);
    DiscardingLog Unprinted;
    LogSink& Log = How == Telling::Log ? static_cast<LogSink&>(Printed) : Unprinted;
    Tally Results(Out, Err, How);
    RunCommand({Asked, Out, Err, Log, Results});
    Results.Summarize();
    return Results.Status();
}

}  // namespace

int Run(std::span<const std::string> Args, std::ostream& Out, std::ostream& Err) {
    Request Asked;
    if (const std::string Problem = Parse(Args, Asked); !Problem.empty()) {
        Err << "quorvex-cli: " << EscapeControls(Problem) << "\nTry 'quorvex-cli --help'\n";
        return ExitFailure;
    }
    WatchedOutput Watched(Out);
    const int Status = RunRequest(Asked, Watched, Err);
    Watched.Flush();
    if (Watched.Failed()) {
        Err << Watched.FailureLine();
        return ExitFailure;
    }
    return Status;
}

}  // namespace quorvex::cli
