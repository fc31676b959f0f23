#include "ui/qt/memo_log.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/base/terminal_text.h"
#include "text/unicode.h"
#include "ui/model/pure/log_text.h"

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
    // Only the text's last character decides how Msg is inserted, so a long log is not copied
    // for every line. The document always ends with a block separator of its own that the
    // text does not hold; the character before it is the text's last.
    const QTextDocument& Document = *Memo.document();
    const int Count = Document.characterCount();
    std::u16string_view TextEnd;
    if (Count >= 2) {
        const QChar Last = Document.characterAt(Count - 2);
        const bool LineBreak = Last == QChar::ParagraphSeparator || Last == QChar::LineSeparator;
        TextEnd = LineBreak ? u"\r\n" : u"x";
    }
    InsertAtEnd(Memo, LogInsertion(TextEnd, Utf8ToUtf16(Msg)));
}

// A control character in a file name is escaped as the command line and the page escape it, so
// that a name can neither break a line of the memo and log.txt in two nor drive a terminal that
// shows log.txt.
void MemoLog::LogMessage(const std::string& Msg) {
    AppendLogLine(Memo_, EscapeControls(Msg));
}

}  // namespace quorvex
