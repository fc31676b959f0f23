// --info: what each image holds, as a short block of lines (engine/info_block.h) or as one
// JSON object per line, and what the report means for the exit status.
#pragma once

#include "engine/guarded_check.h"
#include "engine/image_info.h"

namespace quorvex::cli {

// What the report means for the exit status: --check's outcome, or the refusal.
GuardedOutcome InfoOutcome(const ImageInfo& Info);

}  // namespace quorvex::cli
