#include "ui/model/pure/log_encoding.h"

#include "text/unicode.h"
#include "ui/model/pure/log_text.h"

namespace quorvex {

std::string EncodeLogFile(std::u16string_view Text, const LogCharset& Charset) {
    const std::u16string CrLfText = LineBreaksToCrLf(Text);
    if (Charset.IsUtf8()) {
        return "\xEF\xBB\xBF" + Utf16ToUtf8(CrLfText);
    }
    return Charset.Encode(CrLfText);
}

std::string LogFilePath(std::string_view Directory, char Separator) {
    std::string Path(Directory);
    // A POSIX path that starts with exactly two slashes may name something else than the root.
    if (Path != std::string_view("/")) {
        Path.push_back(Separator);
    }
    return Path.append(LogFileName);
}

}  // namespace quorvex
