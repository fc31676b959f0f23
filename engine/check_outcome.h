// What a check may do to an image and what it found: the two words every check speaks.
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
};

}  // namespace quorvex
