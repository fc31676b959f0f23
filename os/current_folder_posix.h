// The process's current folder on POSIX systems.
#pragma once

#include <string>

namespace quorvex::posix {

// The current folder as a full path; for one that was removed, the path it had.
std::string CurrentFolder();

// Makes Path the current folder; false when it cannot be entered.
bool EnterFolder(const std::string& Path);

}  // namespace quorvex::posix
