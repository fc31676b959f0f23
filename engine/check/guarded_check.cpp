/*
 * Runs a check or a planned change inside a try block. Any std::exception becomes a single "Error:
 * " log line and a Refusal built by RefusalOf. RunChange keeps a fixed order: plan, carry out,
 * show the change's After lines, then return its Result.
 */
#include "engine/check/guarded_check.h"

#include <exception>

namespace quorvex {

namespace {

// The one line that ends a run that raised Error, and what it refused.
Refusal LogRefusal(LogSink& Log, const std::exception& Error) {
    Log.LogMessage(std::string("Error: ") + Error.what());
    return RefusalOf(Error);
}

}  // namespace

GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task) {
    try {
        return {Task(), {}};
    } catch (const std::exception& Error) {
        return {std::nullopt, LogRefusal(Log, Error)};
    }
}

Outcome RunChange(LogSink& Log, const std::function<Change()>& Plan,
                  const std::function<void(const Change&)>& CarryOut) {
    try {
        const Change Planned = Plan();
        CarryOut(Planned);
        // These lines appear only when both Plan and CarryOut returned. A throw from either skips
        // them and yields Verdict::Refused.
        Planned.After.ShowIn(Log);
        return Planned.Result;
    } catch (const std::exception& Error) {
        return {Verdict::Refused, LogRefusal(Log, Error)};
    }
}

Outcome OutcomeOf(const GuardedOutcome& Result, RepairMode Mode) {
    if (Result.Outcome) {
        return {VerdictOf(*Result.Outcome, Mode), {}};
    }
    return {Verdict::Refused, Result.Error};
}

}  // namespace quorvex
