// --info: what each image holds, as a short block of lines or as one JSON object per line.
#pragma once

#include <string>

#include "engine/image_info.h"
#include "engine/process.h"

namespace quorvex::cli {

// The lines of the block for one image, each ended by a line break, after an empty line that
// parts it from the block before; names and texts have their control characters escaped.
std::string InfoBlock(const ImageInfo& Info);

// What the report means for the exit status: --check's outcome, or the refusal.
GuardedOutcome InfoOutcome(const ImageInfo& Info);

}  // namespace quorvex::cli
