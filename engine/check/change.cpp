/*
 * Carries out a change's in-place regions for real, or prints them for a dry run, from the same
 * plan.
 */
#include "engine/check/change.h"

namespace quorvex {

void CarryOutInPlace(const Change& Planned, std::span<ImageStream* const> Open, LogSink& Log) {
    if (Planned.InPlace.Empty()) {
        return;
    }
    if (Planned.DryRun) {
        LogPlan(Planned.InPlace, Planned.Names, Log);
        return;
    }
    WritePlanned(Planned.InPlace, Open);
    Log.LogMessage(SavedLine);
}

}  // namespace quorvex
