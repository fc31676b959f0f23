// The user's check of the CRC engine against the published check value.
#pragma once

#include "engine/base/log_sink.h"

namespace quorvex {

// Logs an empty line, then the CRC of "123456789" next to the expected 31C3.
void RunSelfTest(LogSink& Log);

}  // namespace quorvex
