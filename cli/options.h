// The one table of quorvex-cli's options: what each is called, what it takes, which commands it
// goes with and what it does. The parser reads arguments by it, and --help, the manual page's
// option list, the Windows README's and the shell completions are all written from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/request.h"

namespace quorvex::cli {

// The commands an option goes with, one bit per Command.
using CommandSet = unsigned;
constexpr CommandSet Commands(std::initializer_list<Command> Of) {
    CommandSet Set = 0;
    for (const Command Each : Of) {
        Set |= 1u << static_cast<unsigned>(Each);
    }
    return Set;
}
constexpr CommandSet EveryCommand = ~0u;

// Reads the value of an option into Into; returns the reason when it is not one the tool takes.
using ValueParser = std::string (*)(const std::string& Value, Request& Into);
// The values that completion offers for an option's argument.
using ValueList = std::vector<std::string> (*)();

struct Option {
    std::string_view Name = {};      // "--check"
    std::string_view Short = {};     // "-q", or empty
    std::string_view Argument = {};  // the value's word ("COUNTRY") or choices ("2|4"), or empty
    // How it is read: a command, a flag, or a value.
    std::optional<Command> Job = {};
    bool Request::*Flag = nullptr;
    ValueParser Parse = nullptr;
    ValueList Values = nullptr;          // what completion offers as its value
    CommandSet GoesWith = EveryCommand;  // the commands it may be given with
    std::string_view Misplaced = {};     // the reason when given with another; empty: generated
    std::string_view Does = {};          // what it does, as --help says it
};

// Whether Entry is read as an option: the entry of "--" only ends them.
inline bool IsReadOption(const Option& Entry) {
    return Entry.Job || Entry.Flag != nullptr || Entry.Parse != nullptr;
}

// Every option, in the order --help lists them.
std::span<const Option> Options();

// The option that Arg names (its name or its short form), or nothing.
const Option* FindOption(std::string_view Arg);

// The option that a mistyped Arg most likely means, or nothing when none is close.
const Option* LikelyOption(std::string_view Arg);

// How a command is named in the reasons of a usage error: "--split", or "images" for the check.
std::string CommandName(Command Job);

// The options' part of --help, and of the Windows README: each option's forms, then what it does,
// wrapped to fit 79 columns.
std::string OptionList();

// The head of an option's entry in the manual page, as roff: ".BR \-q \", \" \-\-quiet".
std::string ManualHeading(const Option& Entry);

// The forms of a call, as --help's usage shows them ("[--check] [--brief|--quiet] ... IMAGE..."):
// the one list from which --help's "Usage:" lines and the manual page's synopsis are written.
std::span<const std::string_view> CallForms();

// --help's lines of the forms: "Usage: quorvex-cli ...", then each further one indented.
std::string UsageLines();

// The manual page's SYNOPSIS of the forms, as roff: an option bold, a value's word in italics,
// the brackets and bars roman, ".br" between the forms.
std::string ManualSynopsis();

// The filter that lists a folder's images that are wrong or refused; --help, the README and the
// manual page all give this one.
inline constexpr std::string_view ListTheBadOnes =
    "quorvex-cli --info --json roms/* | jq -r 'select(.status == \"wrong\" or .status == "
    "\"refused\") | .file'";

}  // namespace quorvex::cli
