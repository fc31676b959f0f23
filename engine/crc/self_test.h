// The user's check of the CRC engine against the published check value.
#pragma once

#include "engine/base/log_sink.h"

namespace quorvex {

// Logs an empty line, then the CRC of "123456789" next to the expected 31C3, and a line more
// when a fast pass disagrees. Returns whether the engine passed: the bit loop gave 31C3 and every
// form of the passes that this processor has gave what the bit loop gives. The windows and the
// page leave the verdict to the lines; the command line's exit status tells it.
bool RunSelfTest(LogSink& Log);

}  // namespace quorvex
