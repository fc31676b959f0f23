// The file-open dialog of "Check and fix CRC", which keeps the last confirmed path.
#pragma once

#include <windows.h>

#include <string>

namespace quorvex::win32 {

class OpenDialog {
  public:
    // Shows the dialog modally over Owner; true when the user confirmed a choice.
    bool Execute(HWND Owner);
    // The full path of the last confirmed choice.
    const std::wstring& FileName() const { return FileName_; }

  private:
    std::wstring FileName_;
};

}  // namespace quorvex::win32
