// The program's one main window: three commands and the operation log.
#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/qt/memo_log.h"

class QDragEnterEvent;
class QDropEvent;
class QPlainTextEdit;

namespace quorvex {

class ImageFileDialog;
class WrappingButton;

// The controls are the window's own, built from the stored layout under their stored names,
// which is how a test or a style sheet finds them.
class TMainForm : public QWidget {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget* Parent = nullptr);

    // The command of "Check and fix CRC" for chosen files, in their order (the dialog's one,
    // a drop's, the command line's): each is checked and repaired with its errors as log lines,
    // its folder becomes the current directory, and the dialog offers the last one next time.
    // Names relative to the current directory are taken from where it is before the first
    // check moves it.
    void CheckImageFiles(const QStringList& FileNames);

  protected:
    // Local files dropped on the window, its memo included, are checked in the order given.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private slots:
    // "Check and fix CRC": an image chosen in the dialog is checked and repaired; its errors
    // become log lines.
    void OpenFileButtonClick();
    // "Test CRC for 123456789": the self-test, unguarded.
    void TestCRCButtonClick();
    // "Save Memo to file": log.txt in the current directory, unguarded.
    void btnSaveMemoClick();

  private:
    void SetTabOrder();
    void WireSignals();

    // Children of the window, which deletes them; built in this order, the log on the memo.
    WrappingButton* OpenFileButton_;
    WrappingButton* TestCRCButton_;
    ImageFileDialog* OpenDialog_;
    QPlainTextEdit* LogMemo_;
    WrappingButton* btnSaveMemo_;
    MemoLog Log_;
};

}  // namespace quorvex
