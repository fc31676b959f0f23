#include "cli/arguments.h"

#include <algorithm>
#include <string_view>

#include "text/command_line.h"

namespace quorvex::cli {

namespace {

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
    if (Into.Action != Command::SetHeader) {
        Into.Action = Command::SetHeader;
        ++Into.Commands;
    }
}

std::string ParseCountryValue(const std::string& Value, Request& Into) {
    const Country* Found = ParseCountry(Value);
    if (Found == nullptr) {
        return "unknown country '" + Value + "'; give one of: " + AcceptedCountries();
    }
    Into.Change.Country = Found->Number;
    ChooseSetHeader(Into);
    return {};
}

std::string ParseVideoValue(const std::string& Value, Request& Into) {
    const std::optional<bool> Pal = ParseVideo(Value);
    if (!Pal) {
        return "unknown video standard '" + Value + "'; give " + AcceptedVideo;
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
    } Commands[] = {{"--info", Command::Info},         {"--chips", Command::ChipSet},
                    {"--split", Command::Split},       {"--join", Command::Join},
                    {"--swap", Command::Swap},         {"--verify", Command::Verify},
                    {"--self-test", Command::SelfTest}};
    for (const auto& Entry : Commands) {
        if (Arg == Entry.Name) {
            Into.Action = Entry.Job;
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
    } else if (Arg == "--brief") {
        Into.Brief = true;
    } else if (Arg == "--quiet" || Arg == "-q") {
        Into.Quiet = true;
    } else if (Arg == "--dry-run" || Arg == "-n") {
        Into.DryRun = true;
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

// The reason when the number of files does not fit the command.
std::string CheckFileCount(const Request& Asked) {
    const std::size_t Count = Asked.Files.size();
    switch (Asked.Action) {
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
        case Command::Verify:
            return Count == 2 || Count == 3 || Count == 5 || Count == 7
                       ? ""
                       : "--verify takes IMAGE and 1, 2, 4 or 6 files read back";
        case Command::Repair:
        case Command::Info:
        case Command::SetHeader:
        case Command::Split:
            break;
    }
    return Count == 0 ? "no image given" : "";
}

// The reason when the files and options do not fit the command.
std::string CheckCombination(const Request& Asked) {
    if (Asked.Commands > 1) {
        return "--info, --set-country or --set-video, --chips, --split, --join, --swap, "
               "--verify and --self-test exclude each other";
    }
    if (Asked.Json && Asked.Action != Command::Info && Asked.Action != Command::Verify) {
        return "--json goes with --info or --verify only";
    }
    if (Asked.Brief && Asked.Quiet) {
        return "--brief and --quiet exclude each other";
    }
    if (Asked.Json && (Asked.Brief || Asked.Quiet)) {
        return "--json excludes --brief and --quiet";
    }
    if (Asked.CheckOnly && Asked.Action != Command::Repair && Asked.Action != Command::ChipSet) {
        return "--check goes with images or --chips only";
    }
    if (Asked.RepairChips && Asked.Action != Command::ChipSet) {
        return "--repair goes with --chips only";
    }
    if (Asked.RepairChips && Asked.CheckOnly) {
        return "--check and --repair exclude each other";
    }
    if (Asked.Action == Command::Repair && !Asked.CheckOnly &&
        std::find(Asked.Files.begin(), Asked.Files.end(), "-") != Asked.Files.end()) {
        return "- (standard input) goes with --check only: a repair needs a file";
    }
    if (Asked.Lanes != 0 && Asked.Action != Command::Split) {
        return "--lanes goes with --split only";
    }
    const bool Writes = Asked.Action == Command::Split || Asked.Action == Command::Join ||
                        Asked.Action == Command::Swap;
    if (Asked.Force && !Writes) {
        return "--force goes with --split, --join or --swap only";
    }
    const bool Repairs = (Asked.Action == Command::Repair && !Asked.CheckOnly) ||
                         Asked.Action == Command::SetHeader || Asked.RepairChips;
    if (Asked.DryRun && !Writes && !Repairs) {
        return "--dry-run goes with a command that writes (a repair, --set-country, --set-video, "
               "--chips --repair, --split, --join, --swap)";
    }
    return CheckFileCount(Asked);
}

}  // namespace

std::string Parse(std::span<const std::string> Args, Request& Into) {
    bool OptionsEnded = false;
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        if (OptionsEnded || !IsOption(std::string_view(Arg))) {
            Into.Files.push_back(Arg);
        } else if (EndsOptions(std::string_view(Arg))) {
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

}  // namespace quorvex::cli
