// The process's current folder on Windows.
#pragma once

#include <string>

namespace quorvex::win32 {

// The current folder as a full path, UTF-8.
std::string CurrentFolder();

}  // namespace quorvex::win32
