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
    // A file chosen another way (dropped on the window), offered next time.
    void SetFileName(const std::wstring& FileName) { FileName_ = FileName; }

  private:
    std::wstring FileName_;
};

}  // namespace quorvex::win32
