#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/chip_commands.h"
#include "cli/info_command.h"
#include "cli/watched_output.h"
#include "engine/errors.h"
#include "engine/guarded_check.h"
#include "engine/info_block.h"
#include "engine/os_conf_patch.h"
#include "engine/os_header.h"
#include "engine/process.h"
#include "engine/self_test.h"
#include "engine/terminal_text.h"
#include "files/file_checks.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "quorvex_version.h"

namespace quorvex::cli {

namespace {

constexpr const char* Usage =
    "Usage: quorvex-cli [--check] IMAGE...\n"
    "       quorvex-cli --info [--json] IMAGE...\n"
    "       quorvex-cli [--set-country C] [--set-video PAL|NTSC] IMAGE...\n"
    "       quorvex-cli [--check] --chips CHIP...\n"
    "       quorvex-cli --chips --repair CHIP...\n"
    "       quorvex-cli --split [--lanes 2|4] [--force] IMAGE...\n"
    "       quorvex-cli --join OUT CHIP... [--force]\n"
    "       quorvex-cli --swap IN OUT [--force]\n"
    "       quorvex-cli --self-test\n"
    "       quorvex-cli --help | --version\n"
    "\n"
    "Checks the CRC-16 control sums of 256 KB and 512 KB TOS ROM images and repairs\n"
    "wrong sums in place, printing the operation log.\n"
    "\n"
    "  --check      inspect only: open each image read-only and write nothing; an\n"
    "               IMAGE of - is read from standard input\n"
    "  --info       show what each image holds: TOS version, build date, country,\n"
    "               video standard, base address, and each sum with its verdict;\n"
    "               writes nothing; exit status as --check (TOS 1.x has no sum)\n"
    "  --json       with --info: one JSON object per image, one per line\n"
    "  --set-country C  set the country of each image (a code such as de, a name\n"
    "               such as Germany, or a number such as 1) and repair the sums that\n"
    "               cover it, in one write; an image with a wrong sum is left alone\n"
    "  --set-video V    set the video standard, PAL or NTSC, in the same way\n"
    "  --chips      take 2 or 4 chip files, HI then LO or chip 0 first, as the one\n"
    "               image they make and check it read-only, naming the chip file of\n"
    "               a wrong sum: dumps read back from chips are evidence of what the\n"
    "               chips hold, so a wrong sum is a bad read or a bad chip to look at\n"
    "  --repair     with --chips: write the right sums into the chips that hold them\n"
    "  --split      check each image read-only and, when its sums are right, write\n"
    "               its chip files beside it\n"
    "  --lanes N    split into N (2 or 4) chips an image whose one sum covers a\n"
    "               region (TOS 4.x, ST-Book); TOS 2.x and 3.x images have their own\n"
    "  --join       interleave 2 or 4 chip files into OUT, then check OUT read-only\n"
    "  --swap       write IN to OUT with the two bytes of every pair exchanged\n"
    "  --force      replace chip files or OUT that exist already (not one that\n"
    "               another program holds or whose mode grants no write)\n"
    "  --self-test  print the CRC of \"123456789\" next to the expected value 31C3\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "\n"
    "Chip files hold the machine's byte order and are named in lane order. Two chips:\n"
    "<stem>_hi.bin (HI, the upper data lines) holds the even bytes, <stem>_lo.bin\n"
    "(LO) the odd bytes. Four chips: <stem>_0.bin to <stem>_3.bin, chip k holding\n"
    "bytes k, k+4, k+8, ... A 192 KB TOS 1.0x image has six: pair k (0 to 2) holds\n"
    "bytes 65536k to 65536k+65535, its even bytes in <stem>_hi<k>.bin and its odd\n"
    "bytes in <stem>_lo<k>.bin; join them in the order hi0 lo0 hi1 lo1 hi2 lo2.\n"
    "<stem> is the image's name without its last extension.\n"
    "\n"
    "A command that writes files writes all of them or none: each is written whole\n"
    "and flushed under a temporary name first, and only then takes its name. Files\n"
    "are compared as files: one file twice in a set, or an output that is an input,\n"
    "is refused. A replaced file keeps its mode (and, for root, its owner).\n"
    "\n"
    "Examples:\n"
    "  quorvex-cli --info tos206.img\n"
    "  quorvex-cli --set-country fr tos206.img   # a French TOS 2.06, sums repaired\n"
    "  quorvex-cli --info --json *.img | jq -r 'select(.status == \"wrong\") | .file'\n"
    "  quorvex-cli --split tos206.img    # writes tos206_hi.bin and tos206_lo.bin\n"
    "  quorvex-cli --join tos306.img tos306_0.bin tos306_1.bin tos306_2.bin \\\n"
    "                                tos306_3.bin\n"
    "  quorvex-cli --chips tos206_hi.bin tos206_lo.bin\n"
    "  quorvex-cli --swap tos404.img tos404_swapped.bin\n"
    "  quorvex-cli --split tos102.img    # six chips: tos102_hi0.bin ... tos102_lo2.bin\n"
    "\n"
    "Exit status: 0 when every image is fine (or was repaired, split or joined),\n"
    "1 when --check, --info, --set-country, --set-video, --chips, --split or --join\n"
    "found a wrong sum, 2 when an image failed, chips were given out of order, the\n"
    "command line was wrong or standard output could not be written.\n";

// Prints each line with its control characters escaped, so that a file name can neither
// break a line in two nor drive the terminal.
class StreamLog : public LogSink {
  public:
    explicit StreamLog(WatchedOutput& Out) : Out_(Out) {}
    void LogMessage(const std::string& Msg) override { Out_.Write(EscapeControls(Msg) + '\n'); }

  private:
    WatchedOutput& Out_;
};

enum class Command { Repair, Info, SetHeader, ChipSet, Split, Join, Swap, SelfTest };

struct Request {
    bool Help = false;
    bool Version = false;
    bool CheckOnly = false;
    bool RepairChips = false;
    bool Force = false;
    bool Json = false;
    Command Job = Command::Repair;
    int Commands = 0;       // how many of --info, --set-*, --chips, --split, --join, --swap, ...
    std::size_t Lanes = 0;  // 0 when --lanes is not given
    OsConfChange Change;    // --set-country and --set-video
    std::vector<std::string> Files;
};

// Returns the reason when the value of --lanes is not one the tool understands.
std::string ParseLanes(const std::string& Value, Request& Into) {
    if (Value != "2" && Value != "4") {
        return "--lanes takes 2 or 4";
    }
    Into.Lanes = Value == "2" ? 2 : 4;
    return {};
}

// --set-country and --set-video are one command, given together or alone.
void ChooseSetHeader(Request& Into) {
    if (Into.Job != Command::SetHeader) {
        Into.Job = Command::SetHeader;
        ++Into.Commands;
    }
}

std::string ParseCountryValue(const std::string& Value, Request& Into) {
    const Country* Found = ParseCountry(Value);
    if (Found == nullptr) {
        return "unknown country '" + Value + "' (give a code such as de, a name or a number)";
    }
    Into.Change.Country = Found->Number;
    ChooseSetHeader(Into);
    return {};
}

std::string ParseVideoValue(const std::string& Value, Request& Into) {
    const std::optional<bool> Pal = ParseVideo(Value);
    if (!Pal) {
        return "unknown video standard '" + Value + "' (give PAL or NTSC)";
    }
    Into.Change.Pal = *Pal;
    ChooseSetHeader(Into);
    return {};
}

using ValueParser = std::string (*)(const std::string&, Request&);

// The options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr struct {
    std::string_view Name;
    ValueParser Parse;
    const char* Missing;  // the reason when the value is missing
} ValueOptions[] = {{"--lanes", ParseLanes, "--lanes takes 2 or 4"},
                    {"--set-country", ParseCountryValue, "--set-country takes a country"},
                    {"--set-video", ParseVideoValue, "--set-video takes PAL or NTSC"}};

// Returns the reason when Arg is not an option the tool understands; Next is the argument
// after it, which an option that takes a value consumes.
std::string ParseOption(const std::string& Arg, const std::string* Next, bool& TookNext,
                        Request& Into) {
    const struct {
        const char* Name;
        Command Job;
    } Commands[] = {{"--info", Command::Info},   {"--chips", Command::ChipSet},
                    {"--split", Command::Split}, {"--join", Command::Join},
                    {"--swap", Command::Swap},   {"--self-test", Command::SelfTest}};
    for (const auto& Entry : Commands) {
        if (Arg == Entry.Name) {
            Into.Job = Entry.Job;
            ++Into.Commands;
            return {};
        }
    }
    if (Arg == "--help" || Arg == "-h") {
        Into.Help = true;
    } else if (Arg == "--version") {
        Into.Version = true;
    } else if (Arg == "--check") {
        Into.CheckOnly = true;
    } else if (Arg == "--repair") {
        Into.RepairChips = true;
    } else if (Arg == "--force") {
        Into.Force = true;
    } else if (Arg == "--json") {
        Into.Json = true;
    } else {
        for (const auto& Option : ValueOptions) {
            if (Arg == Option.Name) {
                TookNext = true;
                return Next == nullptr ? Option.Missing : Option.Parse(*Next, Into);
            }
            if (Arg.starts_with(Option.Name) && Arg[Option.Name.size()] == '=') {
                return Option.Parse(Arg.substr(Option.Name.size() + 1), Into);
            }
        }
        return "unknown option '" + Arg + "'";
    }
    return {};
}

// The reason when the files and options do not fit the command.
std::string CheckCombination(const Request& Job) {
    if (Job.Commands > 1) {
        return "--info, --set-country or --set-video, --chips, --split, --join, --swap and "
               "--self-test exclude each other";
    }
    if (Job.Json && Job.Job != Command::Info) {
        return "--json goes with --info only";
    }
    if (Job.CheckOnly && Job.Job != Command::Repair && Job.Job != Command::ChipSet) {
        return "--check goes with images or --chips only";
    }
    if (Job.RepairChips && Job.Job != Command::ChipSet) {
        return "--repair goes with --chips only";
    }
    if (Job.RepairChips && Job.CheckOnly) {
        return "--check and --repair exclude each other";
    }
    if (Job.Job == Command::Repair && !Job.CheckOnly &&
        std::find(Job.Files.begin(), Job.Files.end(), "-") != Job.Files.end()) {
        return "- (standard input) goes with --check only: a repair needs a file";
    }
    if (Job.Lanes != 0 && Job.Job != Command::Split) {
        return "--lanes goes with --split only";
    }
    const bool Writes =
        Job.Job == Command::Split || Job.Job == Command::Join || Job.Job == Command::Swap;
    if (Job.Force && !Writes) {
        return "--force goes with --split, --join or --swap only";
    }
    const std::size_t Count = Job.Files.size();
    switch (Job.Job) {
        case Command::SelfTest:
            return Count == 0 ? "" : "--self-test takes no images";
        case Command::ChipSet:
            return Count == 2 || Count == 4 ? "" : "--chips takes 2 or 4 chip files";
        case Command::Join:
            return Count == 3 || Count == 5 || Count == 7
                       ? ""
                       : "--join takes OUT and 2, 4 or 6 chip files";
        case Command::Swap:
            return Count == 2 ? "" : "--swap takes IN and OUT";
        case Command::Repair:
        case Command::Info:
        case Command::SetHeader:
        case Command::Split:
            break;
    }
    return Count == 0 ? "no image given" : "";
}

// Returns the reason when the command line is not one the tool understands.
std::string Parse(std::span<const std::string> Args, Request& Into) {
    bool OptionsEnded = false;
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        if (OptionsEnded || Arg.empty() || Arg[0] != '-' || Arg == "-") {
            Into.Files.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnded = true;
        } else {
            bool TookNext = false;
            const std::string* Next = I + 1 < Args.size() ? &Args[I + 1] : nullptr;
            if (std::string Problem = ParseOption(Arg, Next, TookNext, Into); !Problem.empty()) {
                return Problem;
            }
            I += TookNext ? 1 : 0;
        }
    }
    if (Into.Help || Into.Version) {
        return {};
    }
    return CheckCombination(Into);
}

// What became of each task of a run, and the exit status that follows.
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

class Tally {
  public:
    Tally(WatchedOutput& Out, std::ostream& Err) : Out_(Out), Err_(Err) {}

    // Subject names the task on standard error when it failed, since an error before its
    // first line reads as the previous task's.
    void Record(const std::string& Subject, const GuardedOutcome& Result) {
        // Each task's lines are out before the next one starts: a run that is killed keeps
        // the lines of every task it finished.
        Out_.Flush();
        if (!Result.Outcome) {
            Err_ << "quorvex-cli: " << EscapeControls(Subject) << ": "
                 << EscapeControls(WithoutSubject(Result.ErrorMessage, Subject)) << '\n';
        }
        AnyFailed_ = AnyFailed_ || !Result.Outcome;
        AnyWrong_ = AnyWrong_ || Result.Outcome == CheckOutcome::SumsWrong;
    }

    int Status() const {
        if (AnyFailed_) {
            return ExitFailure;
        }
        return AnyWrong_ ? ExitWrongSum : ExitOk;
    }

  private:
    WatchedOutput& Out_;
    std::ostream& Err_;
    bool AnyFailed_ = false;
    bool AnyWrong_ = false;
};

std::string JoinedPaths(const std::vector<std::string>& Paths) {
    std::string Joined;
    for (const std::string& Path : Paths) {
        Joined += (Joined.empty() ? "" : " + ") + Path;
    }
    return Joined;
}

int RunCommand(const Request& Job, WatchedOutput& Out, std::ostream& Err) {
    StreamLog Log(Out);
    Tally Results(Out, Err);
    const RepairMode Mode = Job.CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair;
    const ExistingFile IfExists = Job.Force ? ExistingFile::Replace : ExistingFile::Keep;
    const std::vector<std::string>& Files = Job.Files;
    switch (Job.Job) {
        case Command::Repair:
            for (const std::string& Image : Files) {
                if (Image == "-") {
                    Results.Record("stdin", RunGuarded(Log, [&] {
                                       return ProcessImage(*ReadStandardInput(), "stdin", Log,
                                                           RepairMode::CheckOnly);
                                   }));
                } else {
                    Results.Record(Image, ProcessFileGuarded(Image, Log, Mode));
                }
            }
            break;
        case Command::Info:
            for (const std::string& Image : Files) {
                const ImageInfo Info = DescribeImageFile(Image);
                Out.Write(Job.Json ? ImageInfoJson(Info) + "\n" : InfoBlock(Info));
                Results.Record(Image, InfoOutcome(Info));
            }
            break;
        case Command::SetHeader:
            for (const std::string& Image : Files) {
                Results.Record(Image, RunGuarded(Log, [&] {
                                   return ChangeOsConfFile(Image, Job.Change, Log);
                               }));
            }
            break;
        case Command::ChipSet: {
            // Dumps are evidence: only --repair writes them.
            const RepairMode ChipMode =
                Job.RepairChips ? RepairMode::Repair : RepairMode::CheckOnly;
            Results.Record(JoinedPaths(Files),
                           RunGuarded(Log, [&] { return ProcessChipSet(Files, Log, ChipMode); }));
            break;
        }
        case Command::Split:
            // One file twice, or one name twice: the second split would replace the first
            // one's chips.
            if (const GuardedOutcome Distinct = RunGuarded(Log,
                                                           [&] {
                                                               RequireDistinctFiles(Files);
                                                               return CheckOutcome::SumsCorrect;
                                                           });
                !Distinct.Outcome) {
                Results.Record(JoinedPaths(Files), Distinct);
                break;
            }
            if (const std::string Clash = ImageSharingChipNames(Files); !Clash.empty()) {
                Results.Record(Clash, RunGuarded(Log, [&]() -> CheckOutcome {
                                   throw ImageError(
                                       "Its chip files would have the names of another image's "
                                       "of this run; no chip file written.");
                               }));
                break;
            }
            for (const std::string& Image : Files) {
                Results.Record(Image, RunGuarded(Log, [&] {
                                   return SplitImageFile(Image, Job.Lanes, IfExists, Log);
                               }));
            }
            break;
        case Command::Join:
            Results.Record(
                Files[0], RunGuarded(Log, [&] {
                    return JoinChipFiles(Files[0], {Files.begin() + 1, Files.end()}, IfExists, Log);
                }));
            break;
        case Command::Swap:
            Results.Record(Files[0] + " -> " + Files[1], RunGuarded(Log, [&] {
                               SwapFile(Files[0], Files[1], IfExists, Log);
                               return CheckOutcome::SumsCorrect;  // nothing wrong to report
                           }));
            break;
        case Command::SelfTest:
            RunSelfTest(Log);
            break;
    }
    return Results.Status();
}

int RunRequest(const Request& Job, WatchedOutput& Out, std::ostream& Err) {
    if (Job.Help) {
        Out.Write(Usage);
        return ExitOk;
    }
    if (Job.Version) {
        Out.Write(std::string("quorvex-cli ") + Version + "\n");
        return ExitOk;
    }
    return RunCommand(Job, Out, Err);
}

}  // namespace

int Run(std::span<const std::string> Args, std::ostream& Out, std::ostream& Err) {
    Request Job;
    if (const std::string Problem = Parse(Args, Job); !Problem.empty()) {
        Err << "quorvex-cli: " << EscapeControls(Problem) << "\nTry 'quorvex-cli --help'\n";
        return ExitFailure;
    }
    WatchedOutput Watched(Out);
    const int Status = RunRequest(Job, Watched, Err);
    Watched.Flush();
    if (Watched.Failed()) {
        Err << Watched.FailureLine();
        return ExitFailure;
    }
    return Status;
}

}  // namespace quorvex::cli
