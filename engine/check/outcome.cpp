/*
 * Turns what a check found into one Verdict and the words every face prints for it. It also turns
 * an exception into a Refusal. VerdictOf maps a CheckOutcome and the mode to a verdict.
 * VerdictWord and SummaryWord give that verdict's text.
 */
#include "engine/check/outcome.h"

#include "engine/base/errors.h"

namespace quorvex {

const char* VerdictWord(Verdict Found) {
    switch (Found) {
        case Verdict::Correct:
            return "correct";
        case Verdict::Repaired:
            return "repaired";
        case Verdict::WouldBeRepaired:
            return "would be repaired";
        case Verdict::Wrong:
            return "wrong";
        case Verdict::Unsummed:
            return "unsummed";
        case Verdict::Differs:
            return "differs";
        case Verdict::Changed:
            return "changed";
        case Verdict::WouldBeChanged:
            return "would be changed";
        case Verdict::ChangedSumsRepaired:
            return "changed, sums repaired";
        case Verdict::WouldBeChangedSumsRepaired:
            return "would be changed, sums repaired";
        // Refused breaks out to the shared return below, and so does any value outside the listed
        // enumerators.
        case Verdict::Refused:
            break;
    }
    return "refused";
}

const char* SummaryWord(Verdict Found) {
    // Only the two sums-repaired verdicts differ from VerdictWord, trading its comma for "with".
    if (Found == Verdict::ChangedSumsRepaired) {
        return "changed with sums repaired";
    }
    return Found == Verdict::WouldBeChangedSumsRepaired ? "would be changed with sums repaired"
                                                        : VerdictWord(Found);
}

Refusal RefusalOf(const std::exception& Error) {
    // For the engine's own Exception, the message, the named file and the file-free message come
    // from it. A Kind is set only when the error is also an ImageError.
    if (const auto* Own = dynamic_cast<const Exception*>(&Error)) {
        const auto* Image = dynamic_cast<const ImageError*>(&Error);
        return {Own->Message(), Own->NamedFile(), Own->WithoutFile(),
                Image == nullptr ? std::nullopt : Image->Found()};
    }
    // Any other exception fills both Message and WithoutFile with what(), and leaves File and Kind
    // empty.
    return {Error.what(), {}, Error.what(), {}};
}

Verdict VerdictOf(CheckOutcome Found, RepairMode Mode) {
    switch (Found) {
        case CheckOutcome::SumsCorrect:
            return Verdict::Correct;
        case CheckOutcome::SumsRepaired:
            // Only DryRun gives the "would be" verdicts. Every other mode reports the repair as
            // made.
            return Mode == RepairMode::DryRun ? Verdict::WouldBeRepaired : Verdict::Repaired;
        case CheckOutcome::SumsWrong:
            return Verdict::Wrong;
        case CheckOutcome::NoSum:
            return Verdict::Unsummed;
        case CheckOutcome::HeaderChanged:
            return Mode == RepairMode::DryRun ? Verdict::WouldBeChanged : Verdict::Changed;
        case CheckOutcome::HeaderChangedSumsRepaired:
            return Mode == RepairMode::DryRun ? Verdict::WouldBeChangedSumsRepaired
                                              : Verdict::ChangedSumsRepaired;
        // ChipsDiffer, and any value outside these cases, falls through to Differs.
        case CheckOutcome::ChipsDiffer:
            break;
    }
    return Verdict::Differs;
}

}  // namespace quorvex
