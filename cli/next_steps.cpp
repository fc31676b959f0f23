/*
 * Picks the command line's follow-up line for an engine finding. For a file whose bytes show its
 * kind, the line is the engine's wording of the finding, followed for most kinds by the options to
 * try. For the chip count and the two readings, only the option is given.
 */
#include "cli/next_steps.h"

#include "engine/check/refusal_hint.h"

namespace quorvex::cli {

std::string CommandLineStep(Finding Found) {
    switch (Found) {
        case Finding::EmuTos:
            return RefusalFinding(Found) + " --info shows its header.";
        case Finding::NoSum:
            return RefusalFinding(Found) +
                   " --info shows what it holds, and --split makes its chips.";
        case Finding::ChipSize:
            return RefusalFinding(Found) +
                   " Check the chip files together with --chips CHIP... (HI then LO, or 0 to "
                   "3), or compare them with their image with --verify IMAGE CHIP....";
        case Finding::NotTos:
            return RefusalFinding(Found);
        case Finding::ChipCountNeeded:
            return "--lanes 2 or --lanes 4 chooses the number of chips.";
        case Finding::TwoReadings:
            return "--as 256k or --as st-book says which it is.";
        case Finding::SumOverEveryChip:
            break;
    }
    // SumOverEveryChip, and any value the switch does not name, ends here with the --verify hint.
    return "quorvex-cli --verify IMAGE CHIP... compares each chip with the image they were burnt "
           "from.";
}

}  // namespace quorvex::cli
