// --verify: chips read back from EPROMs (or one whole read-back) compared with the image they
// were burnt from, byte for byte, each differing chip diagnosed. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "engine/check_outcome.h"
#include "engine/log_sink.h"

namespace quorvex::cli {

// SumsCorrect when every chip is identical, SumsWrong when one differs; raises what keeps the
// files from being compared. With Json each chip is one JSON line instead of the text lines.
CheckOutcome VerifyChipFiles(const std::string& ImagePath,
                             const std::vector<std::string>& ChipPaths, bool Json, LogSink& Log);

}  // namespace quorvex::cli
