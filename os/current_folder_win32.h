// The process's current folder on Windows.
#pragma once

#include <string>

namespace quorvex::win32 {

// The current folder as a full path, UTF-8.
std::string CurrentFolder();

// Makes Path (UTF-8) the current folder; false when it cannot be entered.
bool EnterFolder(const std::string& Path);

}  // namespace quorvex::win32
