// The faces of the table of options that other programs read: the shell completions, and the
// heads of the manual page's entries.
#pragma once

#include <string>

namespace quorvex::cli {

// The bash completion of quorvex-cli: options, their values where an option takes one of a
// few, then files.
std::string BashCompletion();

// The same for zsh, with what each option does.
std::string ZshCompletion();

// The head of each option's entry in the manual page (ManualHeading), one per line, in order.
std::string ManualHeadings();

}  // namespace quorvex::cli
