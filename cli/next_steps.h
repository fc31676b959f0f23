// The command line's own words after a finding of the engine: the options that take the next
// step.
#pragma once

#include <string>

#include "engine/base/finding.h"

namespace quorvex::cli {

// The line after the refusal of a file of a kind its bytes tell (what they show, then the next
// step), or after an error's or a log line's finding (the next step alone).
std::string CommandLineStep(Finding Found);

}  // namespace quorvex::cli
