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

// The system's character set, asked afresh at each call; supplied once per operating system
// (locale_charset_posix.cpp, log_charset_win32.cpp).
const LogCharset& SystemLogCharset();

}  // namespace quorvex
