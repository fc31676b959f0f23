// The operation log held by a plain-text control. The control keeps its own line breaks; on
// the outside the log's text has CR LF line ends, as the log rules and log.txt expect.
#pragma once

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace quorvex {

std::u16string LogText(const QPlainTextEdit& Memo);
void SetLogText(QPlainTextEdit& Memo, std::string_view CrLfText);

// Appends Msg as one new last line, leaves the caret at the end and scrolls it into view.
void AppendLogLine(QPlainTextEdit& Memo, std::string_view Msg);

}  // namespace quorvex
