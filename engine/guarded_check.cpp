#include "engine/guarded_check.h"

#include <exception>

#include "engine/process.h"

namespace quorvex {

GuardedOutcome RunGuarded(LogSink& Log, const std::function<CheckOutcome()>& Task) {
    try {
        return {Task(), {}};
    } catch (const std::exception& Error) {
        Log.LogMessage(std::string("Error: ") + Error.what());
        return {std::nullopt, Error.what()};
    }
}

GuardedOutcome ProcessFileGuarded(const std::string& FileName, LogSink& Log, RepairMode Mode) {
    return RunGuarded(Log, [&] { return ProcessFile(FileName, Log, Mode); });
}

}  // namespace quorvex
