/*
 * Builds the main window from the stored layout and connects its three commands to the engine.
 * Image checks arrive from the dialog, from drops on the window or its memo, and from direct
 * calls; each route ends in CheckImageFiles, which turns names into local bytes, logs through Log_
 * and hands the last checked file back to the dialog. Log_ writes into the memo, so the memo must
 * exist before it.
 */
#include "ui/qt/mainunit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <string>
#include <vector>

#include "engine/crc/self_test.h"
#include "ui/model/files/image_check.h"
#include "ui/model/files/log_file.h"
#include "ui/model/pure/form_layout.h"
#include "ui/qt/application_icon.h"
#include "ui/qt/form_layout_qt.h"
#include "ui/qt/image_file_dialog.h"
#include "ui/qt/local_file_name.h"
#include "ui/qt/memo_log.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/wrapping_button.h"

namespace quorvex {

namespace {

WrappingButton* MakeButton(QWidget* Parent, const ControlSpec& Spec) {
    auto* Button = new WrappingButton(Parent);
    PlaceControl(*Button, Spec);
    Button->SetCaption(ToQString(Spec.Caption));
    return Button;
}

ImageFileDialog* MakeDialog(QWidget* Parent) {
    auto* Dialog = new ImageFileDialog(Parent);
    Dialog->setObjectName("OpenDialog");
    return Dialog;
}

QPlainTextEdit* MakeMemo(QWidget* Parent) {
    auto* Memo = new QPlainTextEdit(Parent);
    PlaceControl(*Memo, FindControl("LogMemo"));
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Words longer than a line are broken anywhere, so with the horizontal bar off no text is
    // hidden.
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as the tab order expects, instead of typing a tab.
    Memo->setTabChangesFocus(true);
    SetLogText(*Memo, InitialLogText);
    // Setting the text leaves the caret at the end; it goes back to the start so that the first
    // lines show.
    Memo->moveCursor(QTextCursor::Start);
    return Memo;
}

// The local files among what a drag carries, in its order; anything else is no file to check.
QStringList DroppedFiles(const QMimeData* Data) {
    QStringList Files;
    if (Data == nullptr || !Data->hasUrls()) {
        return Files;
    }
    for (const QUrl& Url : Data->urls()) {
        // Only local-file URLs count; an https link in the same drag, for example, is passed over
        // silently.
        if (Url.isLocalFile()) {
            Files << Url.toLocalFile();
        }
    }
    return Files;
}

}  // namespace

// Members are built in declaration order, so Log_ binds to LogMemo_ only after MakeMemo has set
// it.
TMainForm::TMainForm(QWidget* Parent)
    : QWidget(Parent),
      OpenFileButton_(MakeButton(this, FindControl("OpenFileButton"))),
      TestCRCButton_(MakeButton(this, FindControl("TestCRCButton"))),
      OpenDialog_(MakeDialog(this)),
      LogMemo_(MakeMemo(this)),
      btnSaveMemo_(MakeButton(this, FindControl("btnSaveMemo"))),
      Log_(*LogMemo_) {
    setWindowTitle(ToQString(MainFormCaption));
    setWindowIcon(ApplicationIcon());
    setFont(MakeFont(MainFormFont));
    resize(MainFormClientWidth, MainFormClientHeight);
    // The memo would take dropped files as text; the window checks them instead.
    LogMemo_->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    SetTabOrder();
    WireSignals();
    findChild<QWidget*>(ToQString(InitialFocusControl))->setFocus();
}

void TMainForm::SetTabOrder() {
    // Each control's TabOrder indexes this array; at() throws if one is out of range, and a
    // duplicate index overwrites the earlier control.
    std::array<QWidget*, MainFormControls.size()> InTabOrder{};
    for (const ControlSpec& Spec : MainFormControls) {
        InTabOrder.at(static_cast<std::size_t>(Spec.TabOrder)) =
            findChild<QWidget*>(ToQString(Spec.Name));
    }
    // Chaining neighbours, e.g. 0 to 1 and then 1 to 2, gives the full order.
    for (std::size_t I = 1; I < InTabOrder.size(); ++I) {
        setTabOrder(InTabOrder.at(I - 1), InTabOrder.at(I));
    }
}

void TMainForm::WireSignals() {
    connect(OpenFileButton_, &QPushButton::clicked, this, &TMainForm::OpenFileButtonClick);
    connect(TestCRCButton_, &QPushButton::clicked, this, &TMainForm::TestCRCButtonClick);
    connect(btnSaveMemo_, &QPushButton::clicked, this, &TMainForm::btnSaveMemoClick);
}

void TMainForm::OpenFileButtonClick() {
    if (!OpenDialog_->Execute()) {
        return;
    }
    CheckImageFiles({OpenDialog_->FileName()});
}

void TMainForm::CheckImageFiles(const QStringList& FileNames) {
    std::vector<std::string> LocalNames;
    for (const QString& FileName : FileNames) {
        LocalNames.push_back(LocalFileName(FileName));
    }
    // When Checked comes back empty the dialog keeps its previous name; otherwise it offers the
    // last entry, decoded back from bytes.
    const std::vector<std::string> Checked = CheckChosenImages(LocalNames, Log_);
    if (!Checked.empty()) {
        OpenDialog_->SetFileName(QFile::decodeName(QByteArray::fromStdString(Checked.back())));
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
    // Ignoring the enter refuses the drag, so no drop follows for text or for links to remote
    // files.
    if (DroppedFiles(Event->mimeData()).isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event) {
    const QStringList Files = DroppedFiles(Event->mimeData());
    if (Files.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    CheckImageFiles(Files);
}

// A drag that carries links is the window's, over the memo too: its local files are checked and
// the rest is ignored, never pasted into the log as text.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    const bool OverMemo = Watched == LogMemo_->viewport();
    const QEvent::Type Type = Event->type();
    if (!OverMemo ||
        (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop)) {
        return QWidget::eventFilter(Watched, Event);
    }
    auto* Drag = static_cast<QDropEvent*>(Event);
    // A drag without links, such as plain text, is left to the memo as usual.
    if (Drag->mimeData() == nullptr || !Drag->mimeData()->hasUrls()) {
        return QWidget::eventFilter(Watched, Event);
    }
    if (Type == QEvent::Drop) {
        dropEvent(Drag);
    } else if (DroppedFiles(Drag->mimeData()).isEmpty()) {
        Drag->ignore();
    } else {
        Drag->acceptProposedAction();
    }
    // True stops the memo from handling the event itself.
    return true;
}

void TMainForm::TestCRCButtonClick() {
    RunSelfTest(Log_);
}

void TMainForm::btnSaveMemoClick() {
    // LogText hands over the memo's text with CR LF line ends.
    SaveLogFile(LogText(*LogMemo_));
}

}  // namespace quorvex
