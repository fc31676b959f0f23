/*
 * Builds the main frame window and one child control per entry of the stored layout table, then
 * sizes, places and fonts them for the window's DPI. The constructor registers the class and
 * creates the window with this object as its creation parameter; WindowProc keeps that pointer in
 * GWLP_USERDATA so that every later message reaches Handle. Handle sends button clicks to the
 * handlers kept by control identifier, drops to the drop handler and DPI changes to ApplyDpi.
 * Controls_, Fonts_ and MainFormControls run in parallel by index, and the memo is read and
 * appended to through its own messages.
 */
#include "ui/win32/main_window.h"

// SetWindowSubclass needs the types of windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "os/utf16_win32.h"
#include "ui/model/pure/form_layout.h"
#include "ui/win32/error_display.h"
#include "ui/win32/window_ids.h"

namespace quorvex::win32 {

namespace {

constexpr UINT DesignDpi = 96;
constexpr DWORD FrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Functions that systems before Windows 10 lack are looked up when they are first needed.
template <typename Function>
Function User32Function(const char* Name) {
    // GetProcAddress gives null for a name that user32 lacks; every caller checks for nullptr
    // before the call.
    const FARPROC Address = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), Name);
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Address));
}

// MulDiv rounds to the nearest pixel: 100 at 144 DPI gives 150, and 75 at 120 DPI gives 93.75, so
// 94.
int Scaled(int Pixels, UINT Dpi) {
    return ::MulDiv(Pixels, static_cast<int>(Dpi), static_cast<int>(DesignDpi));
}

HFONT CreateLayoutFont(const FontSpec& Font, UINT Dpi) {
    // A negative height asks for the em height, without the internal leading.
    return ::CreateFontW(-Scaled(Font.PixelHeight, Dpi), 0, 0, 0, Font.Bold ? FW_BOLD : FW_NORMAL,
                         Font.Italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, Utf8ToWide(Font.Face).c_str());
}

// Only PushButton gets button styles; every other kind gets the memo's edit styles.
DWORD ControlStyle(ControlKind Kind) {
    const DWORD Common = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (Kind == ControlKind::PushButton) {
        return Common | BS_PUSHBUTTON | BS_MULTILINE;
    }
    // Word wrap: no horizontal scrolling. Enter inserts a line break.
    return Common | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
}

// The memo as a dialog's memo that takes no tabs: Tab and Shift+Tab move on, and entering it with
// Tab leaves its text unselected (the control would otherwise ask for both).
LRESULT CALLBACK MemoProc(HWND Memo, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR,
                          DWORD_PTR) {
    if (Message == WM_GETDLGCODE) {
        LRESULT Code = ::DefSubclassProc(Memo, Message, WParam, LParam);
        Code &= ~static_cast<LRESULT>(DLGC_HASSETSEL | DLGC_WANTTAB);
        const auto* Key = reinterpret_cast<const MSG*>(LParam);
        // LParam may be null when the dialog manager asks without a pending key, hence the check
        // before it is read.
        if (Key != nullptr && Key->message == WM_KEYDOWN && Key->wParam == VK_TAB) {
            // Without DLGC_WANTMESSAGE for a Tab key-down, IsDialogMessage moves the focus instead
            // of handing Tab to the edit.
            Code &= ~static_cast<LRESULT>(DLGC_WANTMESSAGE);
        }
        return Code;
    }
    return ::DefSubclassProc(Memo, Message, WParam, LParam);
}

// The paths of a drop, in its order.
std::vector<std::wstring> DroppedFiles(HDROP Drop) {
    std::vector<std::wstring> Files;
    // The index 0xFFFFFFFF asks for the number of files in the drop.
    const UINT Count = ::DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT Index = 0; Index < Count; ++Index) {
        // The size query counts no terminating NUL, hence the +1; the second call returns the
        // characters copied, and the resize drops the NUL.
        std::wstring File(::DragQueryFileW(Drop, Index, nullptr, 0) + 1, L'\0');
        File.resize(::DragQueryFileW(Drop, Index, File.data(), static_cast<UINT>(File.size())));
        Files.push_back(std::move(File));
    }
    ::DragFinish(Drop);
    return Files;
}

void RegisterWindowClass(HINSTANCE Instance, WNDPROC Procedure) {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = Procedure;
    Class.hInstance = Instance;
    Class.hIcon = ::LoadIconW(Instance, L"MAINICON");
    // The small icon is loaded at the system's small-icon size so that the title bar does not
    // shrink the large one.
    Class.hIconSm = static_cast<HICON>(
        ::LoadImageW(Instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                     ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    Class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour brush is given as the colour index plus one.
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = MainFormClassName;
    ::RegisterClassExW(&Class);
}

}  // namespace

UINT WindowDpi(HWND Window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up once per process; the static keeps the result for every later call.
    static const auto GetDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (GetDpiForWindow != nullptr) {
        // GetDpiForWindow gives 0 for a window it cannot resolve; the screen's DPI is used then.
        if (const UINT Dpi = GetDpiForWindow(Window); Dpi != 0) {
            return Dpi;
        }
    }
    const HDC Screen = ::GetDC(nullptr);
    const int Dpi = ::GetDeviceCaps(Screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? static_cast<UINT>(Dpi) : DesignDpi;
}

MainWindow::MainWindow(HINSTANCE Instance, const std::vector<ClickHandler>& Clicks,
                       DropHandler OnDrop)
    : Instance_(Instance), OnDrop_(std::move(OnDrop)) {
    for (const ClickHandler& Click : Clicks) {
        // For a duplicate identifier emplace keeps the first handler.
        OnClick_.emplace(Click.ControlId, Click.OnClick);
    }
    RegisterWindowClass(Instance_, &MainWindow::WindowProc);
    // The system chooses the position; the size follows once the window's DPI is known.
    ::CreateWindowExW(0, MainFormClassName, Utf8ToWide(MainFormCaption).c_str(), FrameStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, MainFormClientWidth, MainFormClientHeight,
                      nullptr, nullptr, Instance_, this);
    if (Window_ == nullptr) {
        throw std::runtime_error(LastSystemText());
    }
    // Controls come before ApplyDpi, which works on Controls_.
    CreateControls();
    ::DragAcceptFiles(Window_, TRUE);
    const UINT Dpi = WindowDpi(Window_);
    ResizeClientArea(Dpi);
    ApplyDpi(Dpi);
}

MainWindow::~MainWindow() {
    // Window_ is null once the window has been destroyed, so a closed window is not destroyed
    // twice.
    if (Window_ != nullptr) {
        ::DestroyWindow(Window_);
    }
    // Fonts go after the window and its controls, so that no control still uses one.
    DeleteFonts();
}

void MainWindow::Show(int ShowCommand) {
    ::ShowWindow(Window_, ShowCommand);
    ::UpdateWindow(Window_);
    ::SetFocus(::GetDlgItem(Window_, ControlId(InitialFocusControl)));
}

std::wstring MainWindow::MemoText() const {
    if (Memo_ == nullptr) {
        return {};
    }
    // Room for the terminating NUL; GetWindowTextW returns the characters copied, and the resize
    // drops the NUL.
    std::wstring Text(static_cast<std::size_t>(::GetWindowTextLengthW(Memo_)) + 1, L'\0');
    const int Length = ::GetWindowTextW(Memo_, Text.data(), static_cast<int>(Text.size()));
    Text.resize(static_cast<std::size_t>(Length));
    return Text;
}

std::wstring MainWindow::MemoTextEnd() const {
    if (Memo_ == nullptr) {
        return {};
    }
    const auto Length = static_cast<std::size_t>(::SendMessageW(Memo_, WM_GETTEXTLENGTH, 0, 0));
    // The memo's own buffer, UTF-16 in a control of common controls 6, read in place.
    const auto Buffer = reinterpret_cast<HLOCAL>(::SendMessageW(Memo_, EM_GETHANDLE, 0, 0));
    const auto* Text =
        Buffer != nullptr ? static_cast<const wchar_t*>(::LocalLock(Buffer)) : nullptr;
    // Without the buffer the whole text is copied: "ab\r\n" gives "\r\n", "a" gives "a", and an
    // empty memo gives "".
    if (Text == nullptr) {
        const std::wstring Whole = MemoText();
        return Whole.substr(Whole.size() - std::min<std::size_t>(Whole.size(), 2));
    }
    // For Length 5 the last two characters are copied from offset 3; for Length 1, one from offset
    // 0.
    const std::size_t Kept = std::min<std::size_t>(Length, 2);
    std::wstring End(Text + Length - Kept, Kept);
    ::LocalUnlock(Buffer);
    return End;
}

void MainWindow::AppendToMemo(std::wstring_view Text) {
    if (Memo_ == nullptr) {
        return;
    }
    // EM_REPLACESEL takes a NUL-terminated string, which a string_view does not promise.
    const std::wstring Inserted(Text);
    const auto End = ::SendMessageW(Memo_, WM_GETTEXTLENGTH, 0, 0);
    ::SendMessageW(Memo_, EM_SETSEL, static_cast<WPARAM>(End), End);
    ::SendMessageW(Memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Inserted.c_str()));
    ::SendMessageW(Memo_, EM_SCROLLCARET, 0, 0);
}

void MainWindow::CreateControls() {
    for (const ControlSpec& Spec : MainFormControls) {
        const bool IsMemo = Spec.Kind == ControlKind::Memo;
        // The memo starts with the initial log text in place of a caption.
        const std::wstring Text = Utf8ToWide(IsMemo ? InitialLogText : Spec.Caption);
        // Creation order is the tab order; the table lists the controls in it.
        const HWND Control = ::CreateWindowExW(
            IsMemo ? WS_EX_CLIENTEDGE : 0, IsMemo ? L"EDIT" : L"BUTTON", Text.c_str(),
            ControlStyle(Spec.Kind), 0, 0, 0, 0, Window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(Spec))), Instance_, nullptr);
        if (IsMemo) {
            Memo_ = Control;
            // No limit on the log's length beyond the system's own.
            ::SendMessageW(Memo_, EM_SETLIMITTEXT, 0, 0);
            ::SetWindowSubclass(Memo_, &MemoProc, 0, 0);
        }
        Controls_.push_back(Control);
    }
}

void MainWindow::ResizeClientArea(UINT Dpi) {
    using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto AdjustForDpi = User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
    // The client size is scaled first and the frame added around it: at 120 DPI a client width of
    // 400 becomes 500 before the borders.
    RECT Frame{0, 0, Scaled(MainFormClientWidth, Dpi), Scaled(MainFormClientHeight, Dpi)};
    if (AdjustForDpi != nullptr) {
        AdjustForDpi(&Frame, FrameStyle, FALSE, 0, Dpi);
    } else {
        ::AdjustWindowRectEx(&Frame, FrameStyle, FALSE, 0);
    }
    ::SetWindowPos(Window_, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Positions, sizes and fonts for the given DPI; the stored layout is at 96 DPI.
void MainWindow::ApplyDpi(UINT Dpi) {
    std::vector<HFONT> Fonts;
    for (std::size_t Index = 0; Index < Controls_.size(); ++Index) {
        // Controls_ was built from MainFormControls in its order, so each index names the same
        // control in both.
        const ControlSpec& Spec = MainFormControls.at(Index);
        Fonts.push_back(CreateLayoutFont(Spec.Font, Dpi));
        ::SetWindowPos(Controls_[Index], nullptr, Scaled(Spec.Bounds.Left, Dpi),
                       Scaled(Spec.Bounds.Top, Dpi), Scaled(Spec.Bounds.Width, Dpi),
                       Scaled(Spec.Bounds.Height, Dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(Controls_[Index], WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.back()), TRUE);
    }
    // The controls hold the new fonts now, so the old ones can go.
    DeleteFonts();
    Fonts_ = std::move(Fonts);
}

void MainWindow::DeleteFonts() {
    for (const HFONT Font : Fonts_) {
        ::DeleteObject(Font);
    }
    Fonts_.clear();
}

void MainWindow::Clicked(int Id) {
    // A click on a control without a handler is ignored.
    if (const auto Handler = OnClick_.find(Id); Handler != OnClick_.end()) {
        Handler->second();
    }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    // Messages sent before WM_NCCREATE find no pointer yet and go to DefWindowProcW.
    if (Message == WM_NCCREATE) {
        auto* Self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        Self->Window_ = Window;
        ::SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
    }
    auto* Self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (Self == nullptr) {
        return ::DefWindowProcW(Window, Message, WParam, LParam);
    }
    // No error may cross the system's frames: an uncaught one is shown here.
    try {
        return Self->Handle(Window, Message, WParam, LParam);
    } catch (const std::exception& Error) {
        ShowDefaultError(Error.what());
        // The message whose handler threw is answered with 0 once the error box has closed.
        return 0;
    }
}

LRESULT MainWindow::Handle(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
        case WM_COMMAND:
            // Other notifications, such as the edit control's, fall through to DefWindowProcW.
            if (HIWORD(WParam) == BN_CLICKED) {
                Clicked(LOWORD(WParam));
                return 0;
            }
            break;
        case WM_DROPFILES:
            OnDrop_(DroppedFiles(reinterpret_cast<HDROP>(WParam)));
            return 0;
        case WM_DPICHANGED: {
            // LParam holds the size and position that the system suggests for the new DPI,
            // HIWORD(WParam) the new vertical DPI; the window takes the rectangle, then ApplyDpi
            // rescales the controls and fonts.
            const auto* Suggested = reinterpret_cast<const RECT*>(LParam);
            ::SetWindowPos(Window, nullptr, Suggested->left, Suggested->top,
                           Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyDpi(HIWORD(WParam));
            return 0;
        }
        case WM_DESTROY:
            if (Memo_ != nullptr) {
                ::RemoveWindowSubclass(Memo_, &MemoProc, 0);
            }
            // Closing the window ends the program; LogMessage finds no memo from here on.
            Memo_ = nullptr;
            // The children go with the window, so a later ApplyDpi finds no control to touch.
            Controls_.clear();
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // Cleared so that the destructor skips DestroyWindow and later messages find no
            // pointer and go to DefWindowProcW.
            Window_ = nullptr;
            ::SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return ::DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace quorvex::win32
