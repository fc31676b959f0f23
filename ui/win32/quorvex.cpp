// The program entry: start-up only. The command line holds image files, as a drop on the
// program's icon or "Open with" passes them; each is checked once the window shows.
#include <windows.h>
// InitCommonControlsEx and CommandLineToArgvW need the types above.
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/win32/main_form.h"

namespace {

// The arguments after the program's name, as the system splits its command line.
std::vector<std::wstring> CommandLineFiles() {
    int Count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> Args(
        ::CommandLineToArgvW(::GetCommandLineW(), &Count), &::LocalFree);
    std::vector<std::wstring> Files;
    for (int Index = 1; Args && Index < Count; ++Index) {
        Files.emplace_back(Args.get()[Index]);
    }
    return Files;
}

// Tab and the arrow keys move between the controls as in a dialog.
int RunMessageLoop(HWND MainWindow) {
    MSG Message{};
    while (::GetMessageW(&Message, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(MainWindow, &Message)) {
            ::TranslateMessage(&Message);
            ::DispatchMessageW(&Message);
        }
    }
    return static_cast<int>(Message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int ShowCommand) {
    const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&Controls);
    quorvex::win32::TMainForm MainForm(Instance);
    MainForm.Show(ShowCommand);
    MainForm.CheckImageFiles(CommandLineFiles());
    return RunMessageLoop(MainForm.Handle());
}
