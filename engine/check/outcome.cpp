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
        case Verdict::Refused:
            break;
    }
    return "refused";
}

Refusal RefusalOf(const std::exception& Error) {
    if (const auto* Own = dynamic_cast<const Exception*>(&Error)) {
        const auto* Image = dynamic_cast<const ImageError*>(&Error);
        return {Own->Message(), Own->NamedFile(), Own->WithoutFile(),
                Image == nullptr ? std::nullopt : Image->Found()};
    }
    return {Error.what(), {}, Error.what(), {}};
}

Verdict VerdictOf(CheckOutcome Found, RepairMode Mode) {
    switch (Found) {
        case CheckOutcome::SumsCorrect:
            return Verdict::Correct;
        case CheckOutcome::SumsRepaired:
            return Mode == RepairMode::DryRun ? Verdict::WouldBeRepaired : Verdict::Repaired;
        case CheckOutcome::SumsWrong:
            return Verdict::Wrong;
        case CheckOutcome::NoSum:
            return Verdict::Unsummed;
        case CheckOutcome::ChipsDiffer:
            break;
    }
    return Verdict::Differs;
}

}  // namespace quorvex
