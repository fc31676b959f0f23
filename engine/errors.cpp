/*
 * Builds the messages of the file and stream errors, each joining fixed text with the system's
 * text trimmed by TrimSystemText.
 */
#include "engine/errors.h"

namespace quorvex {

FileOpenError::FileOpenError(const std::string& Path, const std::string& SystemText)
    : Exception("Cannot open file \"" + Path + "\". " + TrimSystemText(SystemText)) {}

FileCreateError::FileCreateError(const std::string& Path, const std::string& SystemText)
    : Exception("Cannot create file \"" + Path + "\". " + TrimSystemText(SystemText)) {}

StreamWriteError::StreamWriteError(const std::string& SystemText)
    : Exception(TrimSystemText(SystemText).empty()
                    ? std::string("Stream write error")
                    : "Stream write error: " + TrimSystemText(SystemText)) {}

// Strips only from the end: "No such file.\r\n" becomes "No such file", and text of only dots and
// blanks becomes empty.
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
