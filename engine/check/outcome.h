// What became of one file or chip set, in the one set of words that every face tells it by:
// the command line's summary, --brief and --json, the page and the windows.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "engine/base/check_outcome.h"
#include "engine/check/refusal_hint.h"

namespace quorvex {

enum class Verdict {
    Correct,          // every sum is right, or every chip read back is identical
    Repaired,         // a wrong sum was written right
    WouldBeRepaired,  // a dry run found a wrong sum that the repair would write
    // A change of os_conf asked for, never told as a repair: written, or in a dry run to be,
    // and with sums that a cut change left wrong completed.
    Changed,
    WouldBeChanged,
    ChangedSumsRepaired,
    WouldBeChangedSumsRepaired,
    Wrong,     // a wrong sum, left as it is
    Unsummed,  // an image that carries no sum (TOS 1.x)
    Differs,   // a chip read back differs from what the image makes
    Refused,   // the file or set could not be checked
};

inline constexpr std::size_t VerdictCount = 11;

// "correct", "repaired", "would be repaired", "changed", "would be changed", "changed, sums
// repaired", "would be changed, sums repaired", "wrong", "unsummed", "differs", "refused".
const char* VerdictWord(Verdict Found);

// The verdict's words in a run's summary, where commas part the counts: "changed with sums
// repaired"; VerdictWord's for every other.
const char* SummaryWord(Verdict Found);

// Why a file or set was refused.
struct Refusal {
    std::string Message;          // the error's message, as the log's "Error: " line ends
    std::string File;             // the one file that the message names, when it names one
    std::string WithoutFile;      // the message without that file's name
    std::optional<Finding> Kind;  // what the check found, or the file most likely is
};

// Error's message, and the file it names when it is one of the engine's errors; its kind when
// the error carries what it found.
Refusal RefusalOf(const std::exception& Error);

struct Outcome {
    Verdict Found = Verdict::Refused;
    Refusal Why;  // of Verdict::Refused only
};

// What a check that ran in Mode found: a dry run's repair is one that would be made.
Verdict VerdictOf(CheckOutcome Found, RepairMode Mode);

}  // namespace quorvex
