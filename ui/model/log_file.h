// The saved log: "log.txt" in the process's current directory, the log's whole text with CR LF
// line ends in the system's character set, created anew at each save.
#pragma once

#include <string>
#include <string_view>

#include "engine/new_file.h"

namespace quorvex {

inline constexpr std::string_view LogFileName = "log.txt";

// The system's character set for text files (the active code page on Windows, the locale's
// character set on POSIX).
class LogCharset {
  public:
    virtual ~LogCharset() = default;
    virtual bool IsUtf8() const = 0;
    // Text in this character set; a character the set cannot represent becomes its best-fit or
    // replacement character. Only asked when IsUtf8() is false.
    virtual std::string Encode(std::u16string_view Text) const = 0;
};

// The bytes of log.txt for the log's Text: every line break as CR LF, then the byte order mark
// and UTF-8 when the character set is UTF-8, otherwise the text in that set with no mark.
std::string EncodeLogFile(std::u16string_view Text, const LogCharset& Charset);

// Directory, the separator and "log.txt". The separator is appended as it is, so a drive root
// C:\ gives C:\\log.txt, which Windows reads as one separator; only the POSIX root "/" gets
// none of its own.
std::string LogFilePath(std::string_view Directory, char Separator = '/');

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
