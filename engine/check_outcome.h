// What a check may do to an image and what it found: the two words every check speaks.
#pragma once

namespace quorvex {

enum class RepairMode {
    Repair,     // a wrong sum is patched in the file
    CheckOnly,  // a wrong sum is reported; nothing is written
};

enum class CheckOutcome {
    SumsCorrect,
    SumsRepaired,
    SumsWrong,  // only in CheckOnly mode
};

}  // namespace quorvex
