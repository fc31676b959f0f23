// The command line of quorvex-cli: what it asks for, or why it is not understood.
#pragma once

#include <span>
#include <string>

#include "cli/request.h"

namespace quorvex::cli {

// Reads Args (the arguments after the program name) into Into; returns the reason when the
// command line is not one the tool understands, empty otherwise.
std::string Parse(std::span<const std::string> Args, Request& Into);

}  // namespace quorvex::cli
