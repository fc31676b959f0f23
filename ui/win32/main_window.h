// The Win32 side of the main window: the window and its controls built from the stored
// layout, scaled from 96 DPI to the monitor's, and the memo's text.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::win32 {

class MainWindow {
  public:
    // What a click on the push button of the stored layout with the identifier ControlId
    // (window_ids.h) does.
    struct ClickHandler {
        int ControlId;
        std::function<void()> OnClick;
    };
    // Called with the full paths of the files dropped on the window, in the order given.
    using DropHandler = std::function<void(const std::vector<std::wstring>& Files)>;

    MainWindow(HINSTANCE Instance, const std::vector<ClickHandler>& Clicks, DropHandler OnDrop);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return Window_; }
    void Show(int ShowCommand);

    std::wstring MemoText() const;
    // The memo text's last two characters (fewer when it is shorter), read without copying the
    // rest: a long log is read once per line appended.
    std::wstring MemoTextEnd() const;
    // Inserts Text at the very end of the memo and scrolls it into view.
    void AppendToMemo(std::wstring_view Text);

  private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    LRESULT Handle(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    void CreateControls();
    void ApplyDpi(UINT Dpi);
    void ResizeClientArea(UINT Dpi);
    void Clicked(int ControlId);
    void DeleteFonts();

    HINSTANCE Instance_;
    std::map<int, std::function<void()>> OnClick_;  // by control identifier
    DropHandler OnDrop_;
    HWND Window_ = nullptr;
    HWND Memo_ = nullptr;
    std::vector<HWND> Controls_;  // in the order of the stored layout
    std::vector<HFONT> Fonts_;    // one per control, for the current DPI
};

// The DPI of the monitor that shows Window; 96 where the system cannot say.
UINT WindowDpi(HWND Window);

}  // namespace quorvex::win32
