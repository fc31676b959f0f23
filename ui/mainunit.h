// The program's one main window: three commands and the operation log.
#pragma once

#include <QWidget>
#include <string>

#include "core/log_sink.h"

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

  public slots:
    // "Check and fix CRC": an image chosen in the dialog is checked and repaired; its errors
    // become log lines.
    void OpenFileButtonClick();
    // "Test CRC for 123456789": the self-test, unguarded.
    void TestCRCButtonClick();
    // "Save Memo to file": log.txt in the current directory, unguarded.
    void btnSaveMemoClick();

  private:
    void LogMessage(const std::string& Msg) override;

    void BuildControls();
    void SetTabOrder();
    void WireSignals();
};

}  // namespace quorvex
