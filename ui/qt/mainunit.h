// The program's one main window: three commands and the operation log.
#pragma once

#include <QStringList>
#include <QWidget>
#include <string>

#include "engine/base/log_sink.h"

class QDragEnterEvent;
class QDropEvent;
class QPlainTextEdit;

namespace quorvex {

class ImageFileDialog;
class WrappingButton;

class TMainForm : public QWidget, public LogSink {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget* Parent = nullptr);

    // Owned by the window, built from the stored layout.
    WrappingButton* OpenFileButton;
    WrappingButton* TestCRCButton;
    ImageFileDialog* OpenDialog;
    QPlainTextEdit* LogMemo;
    WrappingButton* btnSaveMemo;

    // The command of "Check and fix CRC" for chosen files, in their order (the dialog's one,
    // a drop's, the command line's): each is checked and repaired with its errors as log lines,
    // its folder becomes the current directory, and the dialog offers the last one next time.
    // Names relative to the current directory are taken from where it is before the first
    // check moves it.
    void CheckImageFiles(const QStringList& FileNames);

  public slots:
    // "Check and fix CRC": an image chosen in the dialog is checked and repaired; its errors
    // become log lines.
    void OpenFileButtonClick();
    // "Test CRC for 123456789": the self-test, unguarded.
    void TestCRCButtonClick();
    // "Save Memo to file": log.txt in the current directory, unguarded.
    void btnSaveMemoClick();

  protected:
    // Local files dropped on the window, its memo included, are checked in the order given.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void LogMessage(const std::string& Msg) override;

    void BuildControls();
    void SetTabOrder();
    void WireSignals();
};

}  // namespace quorvex
