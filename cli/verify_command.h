// --verify: chips read back from EPROMs (or one whole read-back) compared with the image they
// were burnt from, byte for byte, each differing chip diagnosed. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "engine/base/log_sink.h"
#include "engine/report/verify_report.h"

namespace quorvex::cli {

// The report's outcome is ChipsDiffer when a chip differs, SumsWrong when only a sum of the image
// is wrong, SumsCorrect otherwise; raises what keeps the files from being compared. With Json each
// chip is one JSON line instead of the text lines.
VerifyReport VerifyChipFiles(const std::string& ImagePath,
                             const std::vector<std::string>& ChipPaths, bool Json, LogSink& Log);

}  // namespace quorvex::cli
