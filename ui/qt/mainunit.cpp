#include "ui/qt/mainunit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "engine/guarded_check.h"
#include "engine/self_test.h"
#include "ui/model/form_layout.h"
#include "ui/model/log_file.h"
#include "ui/qt/application_icon.h"
#include "ui/qt/form_layout_qt.h"
#include "ui/qt/image_file_dialog.h"
#include "ui/qt/local_file_name.h"
#include "ui/qt/memo_log.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/wrapping_button.h"

namespace quorvex {

namespace {

WrappingButton* MakeButton(QWidget* Parent, std::string_view Name) {
    const ControlSpec& Spec = FindControl(Name);
    auto* Button = new WrappingButton(Parent);
    PlaceControl(*Button, Spec);
    Button->SetCaption(ToQString(Spec.Caption));
    return Button;
}

QPlainTextEdit* MakeMemo(QWidget* Parent) {
    auto* Memo = new QPlainTextEdit(Parent);
    PlaceControl(*Memo, FindControl("LogMemo"));
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as the tab order expects, instead of typing a tab.
    Memo->setTabChangesFocus(true);
    SetLogText(*Memo, InitialLogText);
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
        if (Url.isLocalFile()) {
            Files << Url.toLocalFile();
        }
    }
    return Files;
}

}  // namespace

TMainForm::TMainForm(QWidget* Parent)
    : QWidget(Parent),
      OpenFileButton(nullptr),
      TestCRCButton(nullptr),
      OpenDialog(nullptr),
      LogMemo(nullptr),
      btnSaveMemo(nullptr) {
    setWindowTitle(ToQString(MainFormCaption));
    setWindowIcon(ApplicationIcon());
    setFont(MakeFont(MainFormFont));
    resize(MainFormClientWidth, MainFormClientHeight);
    BuildControls();
    SetTabOrder();
    WireSignals();
    findChild<QWidget*>(ToQString(InitialFocusControl))->setFocus();
}

void TMainForm::BuildControls() {
    OpenFileButton = MakeButton(this, "OpenFileButton");
    TestCRCButton = MakeButton(this, "TestCRCButton");
    OpenDialog = new ImageFileDialog(this);
    OpenDialog->setObjectName("OpenDialog");
    LogMemo = MakeMemo(this);
    // The memo would take dropped files as text; the window checks them instead.
    LogMemo->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    btnSaveMemo = MakeButton(this, "btnSaveMemo");
}

void TMainForm::SetTabOrder() {
    std::array<QWidget*, MainFormControls.size()> InTabOrder{};
    for (const ControlSpec& Spec : MainFormControls) {
        InTabOrder.at(static_cast<std::size_t>(Spec.TabOrder)) =
            findChild<QWidget*>(ToQString(Spec.Name));
    }
    for (std::size_t I = 1; I < InTabOrder.size(); ++I) {
        setTabOrder(InTabOrder.at(I - 1), InTabOrder.at(I));
    }
}

void TMainForm::WireSignals() {
    connect(OpenFileButton, &QPushButton::clicked, this, &TMainForm::OpenFileButtonClick);
    connect(TestCRCButton, &QPushButton::clicked, this, &TMainForm::TestCRCButtonClick);
    connect(btnSaveMemo, &QPushButton::clicked, this, &TMainForm::btnSaveMemoClick);
}

void TMainForm::OpenFileButtonClick() {
    if (!OpenDialog->Execute()) {
        return;
    }
    CheckImageFile(OpenDialog->FileName());
}

void TMainForm::CheckImageFile(const QString& FileName) {
    const QString Absolute = QFileInfo(FileName).absoluteFilePath();
    OpenDialog->SetFileName(Absolute);
    const std::string LocalName = LocalFileName(Absolute);
    // log.txt lands beside the last chosen image.
    std::error_code Ignored;
    std::filesystem::current_path(std::filesystem::path(LocalName).parent_path(), Ignored);
    ProcessFileGuarded(LocalName, *this);
}

void TMainForm::CheckImageFiles(const QStringList& FileNames) {
    QStringList Absolute;
    for (const QString& FileName : FileNames) {
        Absolute << QFileInfo(FileName).absoluteFilePath();
    }
    for (const QString& FileName : Absolute) {
        CheckImageFile(FileName);
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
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
    const bool OverMemo = LogMemo != nullptr && Watched == LogMemo->viewport();
    const QEvent::Type Type = Event->type();
    if (!OverMemo ||
        (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop)) {
        return QWidget::eventFilter(Watched, Event);
    }
    auto* Drag = static_cast<QDropEvent*>(Event);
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
    return true;
}

void TMainForm::TestCRCButtonClick() {
    RunSelfTest(*this);
}

void TMainForm::btnSaveMemoClick() {
    SaveLogFile(LogText(*LogMemo));
}

void TMainForm::LogMessage(const std::string& Msg) {
    if (LogMemo == nullptr) {
        return;
    }
    AppendLogLine(*LogMemo, Msg);
}

}  // namespace quorvex
