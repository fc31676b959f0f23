// The program entry: start-up only. The command line is not read.
#include <windows.h>
// InitCommonControlsEx needs the types above.
#include <commctrl.h>

#include "ui/win32/main_form.h"

namespace {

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
    return RunMessageLoop(MainForm.Handle());
}
