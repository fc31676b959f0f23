// Quorvex.exe as a user meets it: started in a folder of its own, driven from outside through
// the messages its buttons send, and judged by its window and the log.txt it saves.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "os/utf16_win32.h"
#include "testing/image_builder.h"
#include "testing/program_path_win32.h"
#include "testing/temp_files.h"
#include "ui/model/pure/form_layout.h"
#include "ui/win32/window_ids.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto Patience = 30s;
const std::string SelfTestLine = "CRC test value for \"123456789\": 31C3 (Expected: 31C3)";

// Asked with a message, which the system carries across to the other program; GetWindowText
// would only see the caption stored with the window.
std::wstring WindowText(HWND Window) {
    const auto Length = static_cast<std::size_t>(::SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring Text(Length + 1, L'\0');
    Text.resize(static_cast<std::size_t>(
        ::SendMessageW(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()))));
    return Text;
}

// What log.txt holds for the log's lines (UTF-8 here), in code page 1252 or UTF-8.
std::string LogFileOf(std::initializer_list<std::string> Lines) {
    std::string Text = ::GetACP() == 65001 ? "\xEF\xBB\xBF" : "";
    for (const std::string& Line : Lines) {
        Text += Line + "\r\n";
    }
    return Text;
}

// One run of the program in its own folder; closes it when the test is done with it.
class RunningProgram {
  public:
    // Arguments as a command line gives them, after the program's name.
    explicit RunningProgram(const fs::path& Folder, const std::wstring& Arguments = L"") {
        std::wstring CommandLine =
            L"\"" + test::BesideThisProgram(L"Quorvex.exe").wstring() + L"\" " + Arguments;
        STARTUPINFOW Startup{};
        Startup.cb = sizeof Startup;
        if (!::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              Folder.c_str(), &Startup, &Process_)) {
            ADD_FAILURE() << "Quorvex.exe did not start: " << win32::SystemText(::GetLastError());
            return;
        }
        // Until the window shows, or the program has ended without one.
        const auto Deadline = std::chrono::steady_clock::now() + Patience;
        while ((Window_ = FindOwnWindow()) == nullptr &&
               ::WaitForSingleObject(Process_.hProcess, 100) == WAIT_TIMEOUT &&
               std::chrono::steady_clock::now() < Deadline) {
        }
    }
    ~RunningProgram() {
        if (Window_ != nullptr) {
            Close();
        }
        ::CloseHandle(Process_.hThread);
        ::CloseHandle(Process_.hProcess);
    }

    HWND Window() const { return Window_; }
    HWND Control(const ControlSpec& Spec) const {
        return ::GetDlgItem(Window_, win32::ControlId(Spec));
    }
    void Click(const ControlSpec& Spec) const {
        ::PostMessageW(Window_, WM_COMMAND, MAKEWPARAM(win32::ControlId(Spec), BN_CLICKED),
                       reinterpret_cast<LPARAM>(Control(Spec)));
    }
    // Queued behind every click before it, so the commands have run when the program ends.
    void Close() {
        ::PostMessageW(Window_, WM_CLOSE, 0, 0);
        EXPECT_EQ(::WaitForSingleObject(Process_.hProcess, 30000), WAIT_OBJECT_0);
        Window_ = nullptr;
    }

    // Types Path into the program's open dialog once it shows and confirms it.
    bool ChooseInDialog(const fs::path& Path) const {
        const auto Deadline = std::chrono::steady_clock::now() + Patience;
        HWND Dialog = nullptr;
        while ((Dialog = FindOwn(L"#32770")) == nullptr &&
               std::chrono::steady_clock::now() < Deadline) {
            ::Sleep(100);
        }
        if (Dialog == nullptr) {
            return false;
        }
        constexpr int FileNameBox = 0x47C;  // the file-name combo box of the dialog
        ::SendDlgItemMessageW(Dialog, FileNameBox, WM_SETTEXT, 0,
                              reinterpret_cast<LPARAM>(Path.c_str()));
        ::PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
        // A click posted while the dialog is still open would reach its modal loop.
        while (::IsWindow(Dialog) && std::chrono::steady_clock::now() < Deadline) {
            ::Sleep(100);
        }
        return !::IsWindow(Dialog);
    }

  private:
    HWND FindOwnWindow() const { return FindOwn(win32::MainFormClassName); }
    HWND FindOwn(const wchar_t* ClassName) const {
        for (HWND Window = ::FindWindowW(ClassName, nullptr); Window != nullptr;
             Window = ::FindWindowExW(nullptr, Window, ClassName, nullptr)) {
            DWORD Owner = 0;
            ::GetWindowThreadProcessId(Window, &Owner);
            if (Owner == Process_.dwProcessId && ::IsWindowVisible(Window)) {
                return Window;
            }
        }
        return HWND{};
    }

    PROCESS_INFORMATION Process_{};
    HWND Window_ = nullptr;
};

// Presses Key (with Shift when asked) as the keyboard would, for the window in front.
void PressKey(WORD Key, bool Shift = false) {
    std::vector<INPUT> Keys;
    const auto Add = [&Keys](WORD Code, DWORD Flags) {
        INPUT Input{};
        Input.type = INPUT_KEYBOARD;
        Input.ki.wVk = Code;
        Input.ki.dwFlags = Flags;
        Keys.push_back(Input);
    };
    if (Shift) {
        Add(VK_SHIFT, 0);
    }
    Add(Key, 0);
    Add(Key, KEYEVENTF_KEYUP);
    if (Shift) {
        Add(VK_SHIFT, KEYEVENTF_KEYUP);
    }
    ::SendInput(static_cast<UINT>(Keys.size()), Keys.data(), sizeof(INPUT));
}

// The control that has the keyboard focus in Window's program.
HWND FocusOf(HWND Window) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(Window, nullptr), &Info);
    return Info.hwndFocus;
}

// Until the focus is on Control, or Patience is over.
bool FocusReaches(HWND Window, HWND Control) {
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    while (FocusOf(Window) != Control && std::chrono::steady_clock::now() < Deadline) {
        ::Sleep(20);
    }
    return FocusOf(Window) == Control;
}

class WindowSmoke : public ::testing::Test {
  protected:
    test::TempDir Scratch;
    const fs::path& Dir = Scratch.Path();
};

TEST_F(WindowSmoke, OpensWithItsCaptionControlsAndGreeting) {
    RunningProgram Program(Dir);
    ASSERT_NE(Program.Window(), nullptr);
    EXPECT_EQ(win32::WideToUtf8(WindowText(Program.Window())), MainFormCaption);
    for (const ControlSpec& Spec : MainFormControls) {
        const std::string Expected(Spec.Kind == ControlKind::Memo ? InitialLogText : Spec.Caption);
        EXPECT_EQ(win32::WideToUtf8(WindowText(Program.Control(Spec))), Expected);
    }
    // Files from a file manager can be dropped on it.
    EXPECT_TRUE(::GetWindowLongPtrW(Program.Window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    RECT Client{};
    ::GetClientRect(Program.Window(), &Client);
    const UINT Dpi = ::GetDpiForWindow(Program.Window());
    EXPECT_EQ(Client.right, ::MulDiv(MainFormClientWidth, static_cast<int>(Dpi), 96));
    EXPECT_EQ(Client.bottom, ::MulDiv(MainFormClientHeight, static_cast<int>(Dpi), 96));
}

TEST_F(WindowSmoke, SelfTestThenSaveWritesTheLogExactly) {
    RunningProgram Program(Dir);
    ASSERT_NE(Program.Window(), nullptr);
    Program.Click(FindControl("TestCRCButton"));
    Program.Click(FindControl("btnSaveMemo"));
    Program.Close();
    EXPECT_EQ(test::ReadBytes(Dir / "log.txt"),
              LogFileOf({std::string(GreetingLine), "", SelfTestLine}));
}

// A typed name need not exist, and a confirmed choice moves the current directory to the
// image's folder, where the save then puts log.txt.
TEST_F(WindowSmoke, CheckThroughTheDialogRepairsAndLogsBesideTheImage) {
    const fs::path Images = Dir / "roms";
    fs::create_directories(Images);
    const test::Bytes Wrong = test::MakeImage({.Kind = test::Layout::TwoLane, .WrongSums = 2});
    test::WriteBytes(Images / "tos.img", Wrong);
    RunningProgram Program(Dir);
    ASSERT_NE(Program.Window(), nullptr);
    Program.Click(FindControl("OpenFileButton"));
    ASSERT_TRUE(Program.ChooseInDialog(Images / "missing.img"));
    Program.Click(FindControl("OpenFileButton"));
    ASSERT_TRUE(Program.ChooseInDialog(Images / "tos.img"));
    Program.Click(FindControl("btnSaveMemo"));
    Program.Close();

    const std::string Log = test::ReadBytes(Images / "log.txt");
    const std::string MissingPath = win32::WideToUtf8((Images / "missing.img").wstring());
    EXPECT_NE(Log.find("\r\nError: Cannot open file \"" + MissingPath + "\". "), std::string::npos)
        << Log;
    EXPECT_NE(Log.find("\r\n\r\nFile name: tos.img\r\n"), std::string::npos) << Log;
    EXPECT_TRUE(
        Log.ends_with("CRC mismatch for Odd half! Fixing...\r\n"
                      "File successfully updated and saved.\r\n"))
        << Log;
    EXPECT_FALSE(fs::exists(Dir / "log.txt"));
    const test::Bytes Right = test::MakeImage({.Kind = test::Layout::TwoLane});
    EXPECT_EQ(test::ReadBytes(Images / "tos.img"), std::string(Right.begin(), Right.end()));
}

// As a drop on the program's icon or "Open with" starts it: each file is checked as if chosen in
// the dialog, in the order given; names relative to the start's folder hold although the first
// check moves the current directory, and the last one's folder is where log.txt lands.
TEST_F(WindowSmoke, FilesOnTheCommandLineAreCheckedInOrder) {
    const fs::path First = Dir / L"first \u0416";
    const fs::path Second = Dir / "second";
    fs::create_directories(First);
    fs::create_directories(Second);
    const test::Bytes Wrong = test::MakeImage({.Kind = test::Layout::TwoLane, .WrongSums = 1});
    test::WriteBytes(First / "b.img", Wrong);
    test::WriteBytes(Second / "a.img", Wrong);
    RunningProgram Program(Dir, L"\"first \u0416\\b.img\" second\\a.img");
    ASSERT_NE(Program.Window(), nullptr);
    Program.Click(FindControl("btnSaveMemo"));
    Program.Close();

    const std::string Log = test::ReadBytes(Second / "log.txt");
    const std::size_t B = Log.find("\r\n\r\nFile name: b.img\r\nFile size: 262144 bytes\r\n");
    const std::size_t A = Log.find("\r\n\r\nFile name: a.img\r\nFile size: 262144 bytes\r\n");
    ASSERT_NE(B, std::string::npos) << Log;
    ASSERT_NE(A, std::string::npos) << Log;
    EXPECT_LT(B, A) << Log;
    EXPECT_TRUE(Log.ends_with("File successfully updated and saved.\r\n")) << Log;
    const test::Bytes Right = test::MakeImage({.Kind = test::Layout::TwoLane});
    EXPECT_EQ(test::ReadImage(First / "b.img"), Right);
    EXPECT_EQ(test::ReadImage(Second / "a.img"), Right);
    EXPECT_FALSE(fs::exists(First / "log.txt"));
}

// Tab walks the controls in the stored order and Shift+Tab back; the memo is entered without
// selecting the log and left by Tab, so a key typed next never replaces the log.
TEST_F(WindowSmoke, TabAndShiftTabWalkTheControlsThroughTheMemo) {
    RunningProgram Program(Dir);
    ASSERT_NE(Program.Window(), nullptr);
    ::SetForegroundWindow(Program.Window());
    const HWND Memo = Program.Control(FindControl("LogMemo"));
    const std::vector<HWND> Forward{Program.Control(FindControl("OpenFileButton")),
                                    Program.Control(FindControl("TestCRCButton")), Memo,
                                    Program.Control(FindControl("btnSaveMemo")),
                                    Program.Control(FindControl("OpenFileButton"))};
    ASSERT_TRUE(FocusReaches(Program.Window(), Forward.front()));
    for (std::size_t I = 1; I < Forward.size(); ++I) {
        PressKey(VK_TAB);
        ASSERT_TRUE(FocusReaches(Program.Window(), Forward[I])) << "Tab " << I;
        if (Forward[I] == Memo) {
            DWORD Start = 1;
            DWORD End = 0;
            ::SendMessageW(Memo, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                           reinterpret_cast<LPARAM>(&End));
            EXPECT_EQ(Start, End) << "the log is selected";
        }
    }
    for (std::size_t I = Forward.size() - 1; I-- > 0;) {
        PressKey(VK_TAB, true);
        ASSERT_TRUE(FocusReaches(Program.Window(), Forward[I])) << "Shift+Tab " << I;
    }
    EXPECT_EQ(win32::WideToUtf8(WindowText(Memo)), InitialLogText);
}

// The next line is placed by the log's last characters alone, also when the user removed the
// final line break or typed after it.
TEST_F(WindowSmoke, LinesAfterAnEditedEndStartOnTheirOwn) {
    RunningProgram Program(Dir);
    ASSERT_NE(Program.Window(), nullptr);
    ::SendMessageW(Program.Control(FindControl("LogMemo")), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(L"a"));
    Program.Click(FindControl("TestCRCButton"));
    Program.Click(FindControl("btnSaveMemo"));
    Program.Close();
    EXPECT_EQ(test::ReadBytes(Dir / "log.txt"), LogFileOf({"a", "", SelfTestLine}));
}

// The drive root's path already ends in a backslash; the doubled one still names the root.
TEST_F(WindowSmoke, SavesIntoTheDriveRoot) {
    const fs::path Root = fs::temp_directory_path().root_path();
    fs::remove(Root / "log.txt");
    {
        RunningProgram Program(Root);
        ASSERT_NE(Program.Window(), nullptr);
        Program.Click(FindControl("btnSaveMemo"));
    }
    EXPECT_EQ(test::ReadBytes(Root / "log.txt"), LogFileOf({std::string(GreetingLine)}));
    fs::remove(Root / "log.txt");
}

}  // namespace
}  // namespace quorvex
