/*
 * Builds the main window from the stored form layout: each control's place and caption come from
 * the ControlSpec found under its name. The tab order and the first focus are taken from the same
 * table. The constructor makes the controls before it sets the tab order and focus, since both
 * look controls up by object name; then the three buttons are wired to their click slots. The
 * window is itself the log sink, so lines from a check or the self-test are appended to the memo.
 */
#include "ui/mainunit.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "core/process.h"
#include "core/self_test.h"
#include "ui/application_icon.h"
#include "ui/form_layout.h"
#include "ui/form_layout_qt.h"
#include "ui/image_file_dialog.h"
#include "ui/log_file.h"
#include "ui/memo_log.h"
#include "ui/wrapping_button.h"

namespace quorvex {

namespace {

QString ToQString(std::string_view Text) {
    // The explicit length means Text needs no terminating NUL.
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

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
    // Wrapping anywhere lets a long path with no spaces break inside the memo's width.
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as the tab order expects, instead of typing a tab.
    Memo->setTabChangesFocus(true);
    SetLogText(*Memo, InitialLogText);
    // The start of the initial text, not its end, is what shows first.
    Memo->moveCursor(QTextCursor::Start);
    return Memo;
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
    // The named control has to have been created by BuildControls, or findChild finds nothing to
    // focus.
    findChild<QWidget*>(ToQString(InitialFocusControl))->setFocus();
}

void TMainForm::BuildControls() {
    OpenFileButton = MakeButton(this, "OpenFileButton");
    TestCRCButton = MakeButton(this, "TestCRCButton");
    OpenDialog = new ImageFileDialog(this);
    // The name lets lookups by name, as SetTabOrder and the initial focus do, find the dialog.
    OpenDialog->setObjectName("OpenDialog");
    LogMemo = MakeMemo(this);
    btnSaveMemo = MakeButton(this, "btnSaveMemo");
}

void TMainForm::SetTabOrder() {
    // Each TabOrder is used as an index from 0 to the count of controls minus one; at() throws
    // std::out_of_range for one outside that range.
    std::array<QWidget*, MainFormControls.size()> InTabOrder{};
    for (const ControlSpec& Spec : MainFormControls) {
        InTabOrder.at(static_cast<std::size_t>(Spec.TabOrder)) =
            findChild<QWidget*>(ToQString(Spec.Name));
    }
    // Chaining each neighbouring pair sets the whole focus cycle in table order.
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
    // log.txt lands beside the last chosen image.
    const QString FileName = OpenDialog->FileName();
    QDir::setCurrent(QFileInfo(FileName).absolutePath());
    // toStdString yields UTF-8, the form the check takes its file name in.
    ProcessFileGuarded(FileName.toStdString(), *this);
}

void TMainForm::TestCRCButtonClick() {
    RunSelfTest(*this);
}

void TMainForm::btnSaveMemoClick() {
    SaveLogFile(LogText(*LogMemo));
}

void TMainForm::LogMessage(const std::string& Msg) {
    // Until BuildControls has made the memo, a log line is dropped instead of dereferencing a null
    // pointer.
    if (LogMemo == nullptr) {
        return;
    }
    AppendLogLine(*LogMemo, Msg);
}

}  // namespace quorvex
