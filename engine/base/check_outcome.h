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
};

}  // namespace quorvex
