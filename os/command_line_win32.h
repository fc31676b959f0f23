// The program's own arguments as Windows splits its command line: UTF-16, the program's name
// left out.
#pragma once

#include <string>
#include <vector>

namespace quorvex::win32 {

// The arguments after the program's name; none when the system cannot split the line.
std::vector<std::wstring> CommandLineArguments();

}  // namespace quorvex::win32
