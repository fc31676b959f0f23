// The process's current directory, which a window's check moves to each chosen image's folder
// and where log.txt is saved. Supplied once per operating system (current_directory_posix.cpp,
// current_directory_win32.cpp), through os/'s current folder.
#pragma once

#include <string>

namespace quorvex {

// The current directory as a full path, UTF-8 on Windows.
std::string CurrentDirectory();
// Makes Folder the current directory; false, and the current directory where it was, when it
// cannot be entered.
bool EnterDirectory(const std::string& Folder);
// The character that separates a directory from the names in it.
char DirectorySeparator();

}  // namespace quorvex
