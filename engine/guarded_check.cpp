/*
 * Runs a check so that any std::exception becomes a logged "Error: " line and an outcome with no
 * result but the error's text.
 */
#include "engine/guarded_check.h"

#include <exception>

namespace quorvex {

GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task) {
    try {
        return {Task(), {}};
    } catch (const std::exception& Error) {
        Log.LogMessage(std::string("Error: ") + Error.what());
        return {std::nullopt, Error.what()};
    }
}

}  // namespace quorvex
