// The guard of an interactive check: the window, the command line and the page end a failed
// check with one log line instead of an exception.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"
#include "engine/check/change.h"
#include "engine/check/outcome.h"

namespace quorvex {

struct GuardedOutcome {
    std::optional<CheckOutcome> Outcome;  // nothing when the run ended with an error
    Refusal Error;                        // that error, with what it found where it tells
};

// Task inside the guard: any error it raises becomes the one log line "Error: " followed by
// the error's message.
GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task);

// A command that writes, inside the guard: Plan's change carried out (or, for a dry run,
// printed) by the face's CarryOut, then the lines that the change tells after it; the change's
// outcome, or the refusal of whatever raised on the way, after its "Error: " line.
Outcome RunChange(LogSink& Log, const std::function<Change()>& Plan,
                  const std::function<void(const Change&)>& CarryOut);

// What the guarded check that ran in Mode found, as every face tells it.
Outcome OutcomeOf(const GuardedOutcome& Result, RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
