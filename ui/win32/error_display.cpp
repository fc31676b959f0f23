#include "ui/win32/error_display.h"

#include <windows.h>

#include <string>

#include "os/utf16_win32.h"
#include "ui/model/pure/error_text.h"

namespace quorvex::win32 {

namespace {

// The title is derived from the executable's name, since the program sets none of its own.
std::wstring ApplicationTitleOfThisProgram() {
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            ::GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length < Path.size()) {
            Path.resize(Length);
            return ApplicationTitle(std::wstring_view(Path));
        }
        Path.resize(Path.size() * 2);
    }
}

}  // namespace

void ShowDefaultError(std::string_view Message) {
    const std::wstring Text = MessageBoxText(std::wstring_view(Utf8ToWide(Message)));
    const std::wstring Caption = ApplicationTitleOfThisProgram();
    // A message box disables its owner while it is open.
    ::MessageBoxW(::GetActiveWindow(), Text.c_str(), Caption.c_str(), MB_ICONSTOP | MB_OK);
}

}  // namespace quorvex::win32
