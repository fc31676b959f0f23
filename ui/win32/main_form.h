// The main window class: its three commands and the operation log shown in its memo.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/base/log_sink.h"
#include "ui/win32/main_window.h"
#include "ui/win32/open_dialog.h"

namespace quorvex::win32 {

class TMainForm final : public LogSink {
  public:
    explicit TMainForm(HINSTANCE Instance);

    HWND Handle() const { return Window_.Handle(); }
    void Show(int ShowCommand) { Window_.Show(ShowCommand); }

    // Appends Msg (UTF-8) to the memo as one new last line.
    void LogMessage(const std::string& Msg) override;

    void OpenFileButtonClick();
    // The command of "Check and fix CRC" for chosen files, in their order (the dialog's one, a
    // drop's, the command line's): each is checked and repaired with its errors as log lines,
    // its folder becomes the current directory, and the dialog offers the last one next time.
    // Names relative to the current directory are taken from where it is before the first
    // check moves it.
    void CheckImageFiles(const std::vector<std::wstring>& FileNames);
    void TestCRCButtonClick();
    void btnSaveMemoClick();

  private:
    MainWindow Window_;
    OpenDialog OpenDialog_;
};

}  // namespace quorvex::win32
