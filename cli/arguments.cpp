#include "cli/arguments.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "text/command_line.h"

namespace quorvex::cli {

namespace {

// Whether Path names a descriptor the run was started with rather than a file (/dev/stdin,
// /dev/fd/0, /proc/self/fd/0, /proc/1234/fd/3): the file it leads to is whatever the shell
// opened, often redirected from an image, so a repair through it would change that image
// unasked, as one of - would.
bool NamesOpenDescriptor(std::string_view Path) {
    std::vector<std::string_view> Parts;
    for (std::size_t At = 0; At <= Path.size();) {
        const std::size_t End = std::min(Path.find('/', At), Path.size());
        if (const std::string_view Part = Path.substr(At, End - At); !Part.empty() && Part != ".") {
            Parts.push_back(Part);
        }
        At = End + 1;
    }
    if (Path.empty() || Path.front() != '/' || Parts.size() < 2) {
        return false;
    }
    if (Parts[0] == "dev") {
        return Parts[1] == "fd" || Parts[1] == "stdin" || Parts[1] == "stdout" ||
               Parts[1] == "stderr";
    }
    return Parts[0] == "proc" && Parts.size() >= 4 && Parts[2] == "fd";
}

// "--lanes takes 2 or 4".
std::string MissingValue(const Option& Entry) {
    std::string Reason = std::string(Entry.Name) + " takes ";
    for (const char Each : Entry.Argument) {
        Reason += Each == '|' ? std::string(" or ") : std::string(1, Each);
    }
    return Reason;
}

// Returns the reason when Arg is not an option the tool understands; Next is the argument
// after it, which an option that takes a value consumes.
std::string ParseOption(const std::string& Arg, const std::string* Next, bool& TookNext,
                        Request& Into) {
    const std::size_t Equals = Arg.find('=');
    const Option* Entry = FindOption(std::string_view(Arg).substr(0, Equals));
    if (Entry == nullptr || (Equals != std::string::npos && Entry->Parse == nullptr)) {
        const Option* Likely = LikelyOption(Arg.substr(0, Equals));
        return "unknown option '" + Arg + "'" +
               (Likely == nullptr ? "" : "; did you mean '" + std::string(Likely->Name) + "'?");
    }
    Into.Given.push_back(Entry);
    if (Entry->Job) {
        Into.Action = *Entry->Job;
        ++Into.Commands;
    } else if (Entry->Flag != nullptr) {
        Into.*(Entry->Flag) = true;
    } else if (Equals != std::string::npos) {
        return Entry->Parse(Arg.substr(Equals + 1), Into);
    } else {
        TookNext = true;
        return Next == nullptr ? MissingValue(*Entry) : Entry->Parse(*Next, Into);
    }
    return {};
}

// "--info, --chips or --split".
std::string CommandNames(CommandSet Set, std::string_view Last) {
    std::vector<std::string> Names;
    for (unsigned Bit = 0; Bit <= static_cast<unsigned>(Command::SelfTest); ++Bit) {
        if ((Set & (1u << Bit)) != 0) {
            Names.push_back(CommandName(static_cast<Command>(Bit)));
        }
    }
    std::string Text;
    for (std::size_t I = 0; I < Names.size(); ++I) {
        Text += (I == 0 ? "" : I + 1 == Names.size() ? std::string(Last) : ", ") + Names[I];
    }
    return Text;
}

// The reason when an option is given with a command it does not go with.
std::string CheckPlaces(const Request& Asked) {
    for (const Option* Entry : Asked.Given) {
        if ((Entry->GoesWith & Commands({Asked.Action})) == 0) {
            return Entry->Misplaced.empty() ? std::string(Entry->Name) + " goes with " +
                                                  CommandNames(Entry->GoesWith, " or ") + " only"
                                            : std::string(Entry->Misplaced);
        }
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
            return Count == 2 || Count == 4 || Count == 6 ? ""
                                                          : "--chips takes 2, 4 or 6 chip files";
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
        case Command::Diff:
            return Count == 2 ? "" : "--diff takes OLD and NEW";
        case Command::Repair:
        case Command::Info:
        case Command::SetHeader:
        case Command::Split:
            break;
    }
    return Count == 0 ? "no image given" : "";
}

// The reason when the part of --chip-size and the byte order do not fit each other: a
// word-wide part's order is said, never guessed.
std::string CheckPart(const Request& Asked) {
    if (Asked.WordWide && !Asked.Order) {
        return WordOrderNeededText();
    }
    if (Asked.Order && !Asked.WordWide) {
        return "--byte-order goes with a word-wide --chip-size (27C1024 to 27C322, 29F200 to "
               "29F160); an 8-bit part needs no byte order";
    }
    if (Asked.WordWide && Asked.Lanes != 0) {
        return "--lanes goes with 8-bit parts: a word-wide part holds the image's own 16-bit "
               "words";
    }
    return {};
}

// The reason when the files and options do not fit the command.
std::string CheckCombination(const Request& Asked) {
    if (Asked.Commands > 1) {
        return CommandNames(EveryCommand & ~Commands({Command::Repair}), " and ") +
               " exclude each other";
    }
    if (std::string Misplaced = CheckPlaces(Asked); !Misplaced.empty()) {
        return Misplaced;
    }
    if (Asked.Brief && Asked.Quiet) {
        return "--brief and --quiet exclude each other";
    }
    if (Asked.Json && (Asked.Brief || Asked.Quiet)) {
        return "--json excludes --brief and --quiet";
    }
    if (std::string Part = CheckPart(Asked); !Part.empty()) {
        return Part;
    }
    if (Asked.RepairChips && Asked.CheckOnly) {
        return "--check and --repair exclude each other";
    }
    if (Asked.Action == Command::Repair && !Asked.CheckOnly &&
        std::find(Asked.Files.begin(), Asked.Files.end(), "-") != Asked.Files.end()) {
        return "- (standard input) goes with --check only: a repair needs a file";
    }
    const bool InPlace = (Asked.Action == Command::Repair && !Asked.CheckOnly) ||
                         Asked.Action == Command::SetHeader ||
                         (Asked.Action == Command::ChipSet && Asked.RepairChips);
    const auto Descriptor =
        std::find_if(Asked.Files.begin(), Asked.Files.end(),
                     [](const std::string& Path) { return NamesOpenDescriptor(Path); });
    if (InPlace && Descriptor != Asked.Files.end()) {
        return *Descriptor +
               " names an open descriptor, as - does: a change in place needs the "
               "file's own name (--check and --info read it)";
    }
    // A check of images or chips writes only when it repairs.
    const bool Inspects = (Asked.Action == Command::Repair && Asked.CheckOnly) ||
                          (Asked.Action == Command::ChipSet && !Asked.RepairChips);
    if (Asked.DryRun && Inspects) {
        return std::string(FindOption("--dry-run")->Misplaced);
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
