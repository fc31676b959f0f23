// The main window class: its three commands and the operation log shown in its memo.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/log_sink.h"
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
    void TestCRCButtonClick();
    void btnSaveMemoClick();

  private:
    void Clicked(std::string_view ControlName);

    MainWindow Window_;
    OpenDialog OpenDialog_;
};

}  // namespace quorvex::win32
