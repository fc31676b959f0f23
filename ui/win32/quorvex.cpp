// The program entry: start-up only. The command line holds image files, as a drop on the
// program's icon or "Open with" passes them; each is checked once the window shows.
#include <windows.h>
// InitCommonControlsEx needs the types above.
#include <commctrl.h>

#include <string>
#include <vector>

#include "os/command_line_win32.h"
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
    MainForm.CheckImageFiles(quorvex::win32::CommandLineArguments());
    return RunMessageLoop(MainForm.Handle());
}
