// The process's current folder on POSIX systems.
#pragma once

#include <string>

namespace quorvex::posix {

// The current folder as a full path; for one that was removed, the path it had.
std::string CurrentFolder();

}  // namespace quorvex::posix
