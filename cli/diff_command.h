// --diff: two images, or two read-backs of one chip, compared: what differs and which chips a
// change makes to burn again. Nothing is written.
#pragma once

#include <cstddef>
#include <string>

#include "engine/report/image_diff.h"

namespace quorvex::cli {

// The comparison of the files at OldPath and NewPath, their chips those of a split into
// ChosenLanes (0 for an image's own). Raises what keeps a file from being read.
ImageDiff DiffFiles(const std::string& OldPath, const std::string& NewPath,
                    std::size_t ChosenLanes);

}  // namespace quorvex::cli
