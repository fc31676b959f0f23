// The saved log: "log.txt" in the process's current directory, the log's whole text with CR LF
// line ends in the system's character set, created anew at each save.
#pragma once

#include <string>
#include <string_view>

#include "ui/model/pure/log_encoding.h"

namespace quorvex {

// Saves Text as log.txt in the process's current directory, in the system's character set,
// through WriteNewFile, replacing an earlier log. Raises FileCreateError when the file cannot
// be created and StreamWriteError when writing fails; an existing log.txt then stays whole.
void SaveLogFile(std::u16string_view Text);

// Supplied once per operating system (log_file_posix.cpp, log_file_win32.cpp and the charset
// modules beside them):

// The system's character set, asked afresh at each call.
const LogCharset& SystemLogCharset();
// The process's current directory as a full path, UTF-8.
std::string CurrentDirectory();
// The character that separates a directory from the names in it.
char DirectorySeparator();

}  // namespace quorvex
