// The text of quorvex-cli --help: its option list is the table's (cli/options.h), and the
// manual page keeps to it.
#pragma once

#include <string>

namespace quorvex::cli {

std::string HelpText();

}  // namespace quorvex::cli
