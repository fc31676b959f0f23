/*
 * Builds the messages of the file and stream errors, each passing the system's reason through
 * TrimSystemText first.
 */
#include "engine/base/errors.h"

namespace quorvex {

// Path is kept apart from the message, so a line that already names the file can show WithoutFile
// alone, for example "Cannot open file. No such file or directory".
FileOpenError::FileOpenError(const std::string& Path, const std::string& SystemText)
    : Exception("Cannot open file \"" + Path + "\". " + TrimSystemText(SystemText), Path,
                "Cannot open file. " + TrimSystemText(SystemText)) {}

FileCreateError::FileCreateError(const std::string& Path, const std::string& SystemText)
    : Exception("Cannot create file \"" + Path + "\". " + TrimSystemText(SystemText), Path,
                "Cannot create file. " + TrimSystemText(SystemText)) {}

namespace {

std::string StreamWriteText(const std::string& SystemText) {
    std::string Text = "Stream write error";
    const std::string Reason = TrimSystemText(SystemText);
    // A reason that trims to nothing leaves just "Stream write error", with no dangling colon.
    if (!Reason.empty()) {
        Text += ": " + Reason;
    }
    return Text;
}

}  // namespace

StreamWriteError::StreamWriteError(const std::string& SystemText)
    : Exception(StreamWriteText(SystemText)) {}

std::string TrimSystemText(std::string Text) {
    while (!Text.empty()) {
        const char Last = Text.back();
        if (Last != '.' && Last != ' ' && Last != '\r' && Last != '\n' && Last != '\t') {
            break;
        }
        Text.pop_back();
    }
    return Text;
}

}  // namespace quorvex
