#include "engine/check/guarded_check.h"

#include <exception>

namespace quorvex {

GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task) {
    try {
        return {Task(), {}};
    } catch (const std::exception& Error) {
        Log.LogMessage(std::string("Error: ") + Error.what());
        return {std::nullopt, RefusalOf(Error)};
    }
}

Outcome OutcomeOf(const GuardedOutcome& Result, RepairMode Mode) {
    if (Result.Outcome) {
        return {VerdictOf(*Result.Outcome, Mode), {}};
    }
    return {Verdict::Refused, Result.Error};
}

}  // namespace quorvex
