#include "ui/memo_log.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/log_text.h"

namespace quorvex {

namespace {

void InsertAtEnd(QPlainTextEdit& Memo, std::u16string_view CrLfText) {
    QTextCursor Cursor(Memo.document());
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(QString::fromStdU16String(CrLfToLineFeeds(CrLfText)));
    Memo.setTextCursor(Cursor);
    Memo.ensureCursorVisible();
}

}  // namespace

std::u16string LogText(const QPlainTextEdit& Memo) {
    // The raw text keeps every character as typed (the plain text would turn non-breaking
    // spaces into blanks); paragraph and line separators are the control's line breaks.
    std::u16string Text = Memo.document()->toRawText().toStdU16String();
    for (char16_t& Unit : Text) {
        if (Unit == char16_t{QChar::ParagraphSeparator} || Unit == char16_t{QChar::LineSeparator}) {
            Unit = u'\n';
        }
    }
    return LineBreaksToCrLf(Text);
}

void SetLogText(QPlainTextEdit& Memo, std::string_view CrLfText) {
    Memo.clear();
    InsertAtEnd(Memo, Utf8ToUtf16(CrLfText));
}

void AppendLogLine(QPlainTextEdit& Memo, std::string_view Msg) {
    InsertAtEnd(Memo, LogInsertion(LogText(Memo), Utf8ToUtf16(Msg)));
}

}  // namespace quorvex
