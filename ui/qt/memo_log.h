// The operation log held by a plain-text control. The control keeps its own line breaks; on
// the outside the log's text has CR LF line ends, as the log rules and log.txt expect.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/log_sink.h"

class QPlainTextEdit;

namespace quorvex {

std::u16string LogText(const QPlainTextEdit& Memo);
void SetLogText(QPlainTextEdit& Memo, std::string_view CrLfText);

// Appends Msg as one new last line, leaves the caret at the end and scrolls it into view.
void AppendLogLine(QPlainTextEdit& Memo, std::string_view Msg);

// The window's operation log: each line appended to the memo, with a file name's control
// characters escaped.
class MemoLog final : public LogSink {
  public:
    explicit MemoLog(QPlainTextEdit& Memo) : Memo_(Memo) {}

    void LogMessage(const std::string& Msg) override;

  private:
    QPlainTextEdit& Memo_;
};

}  // namespace quorvex
