/*
 * Turns an image report's status into --check's outcome: correct and unsummed images count as
 * right sums, and wrong ones as wrong. A refusal gives no outcome, only the report's message.
 */
#include "cli/info_command.h"

namespace quorvex::cli {

GuardedOutcome InfoOutcome(const ImageInfo& Info) {
    switch (Info.Status) {
        case ImageStatus::Correct:
        case ImageStatus::Unsummed:
            return {CheckOutcome::SumsCorrect, {}};
        case ImageStatus::Wrong:
            return {CheckOutcome::SumsWrong, {}};
        case ImageStatus::Refused:
            break;
    }
    return {std::nullopt, Info.Message};
}

}  // namespace quorvex::cli
