// The command-line front end: the operation log on standard output, one line each.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "cli/exit_status.h"

namespace quorvex::cli {

// Args are the arguments after the program name, UTF-8.
int Run(std::span<const std::string> Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvex::cli
