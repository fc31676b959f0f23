// The text of quorvex-cli --help, which the manual page keeps to.
#pragma once

namespace quorvex::cli {

extern const char* const HelpText;

}  // namespace quorvex::cli
