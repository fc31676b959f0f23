// The bytes of the saved log: "log.txt", the log's whole text with CR LF line ends in a
// character set, and where it lands. The same on every system and in the page.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace quorvex
