// An image's report as the block of lines that quorvex-cli --info prints and the page shows.
#pragma once

#include <string>

#include "engine/report/image_info.h"

namespace quorvex {

// The lines of the block for one image, each ended by a line break, after an empty line that
// parts it from the block before; names and texts have their control characters escaped.
std::string InfoBlock(const ImageInfo& Info);

}  // namespace quorvex
