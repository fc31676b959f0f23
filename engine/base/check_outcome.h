// What a check may do to an image and what it found: the two words every check speaks. Every
// face tells what it found as a Verdict (outcome.h).
#pragma once

namespace quorvex {

enum class RepairMode {
    Repair,     // a wrong sum is patched in the file
    CheckOnly,  // a wrong sum is reported; nothing is written
    DryRun,     // everything a repair does up to its first write, and what it would write
};

enum class CheckOutcome {
    SumsCorrect,
    SumsRepaired,  // or, in a dry run, would have been
    SumsWrong,     // only in CheckOnly mode
    NoSum,         // the image carries no sum to check (TOS 1.x)
    ChipsDiffer,   // a chip read back differs from what the image makes
    // A change of os_conf asked for, written with the sums that cover it (or, in a dry run,
    // that would be); the second where it also completed sums that a cut change left wrong.
    HeaderChanged,
    HeaderChangedSumsRepaired,
};

}  // namespace quorvex
