// The native window inside the test's own process: files dropped on it as the system hands a
// drop over (WM_DROPFILES with the paths in global memory), and its log read back.
#include <windows.h>
// HDROP and DROPFILES need the types above.
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "os/utf16_win32.h"
#include "testing/temp_files.h"
#include "ui/model/pure/form_layout.h"
#include "ui/win32/main_form.h"
#include "ui/win32/window_ids.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

// A drop of Files as the shell builds it: a DROPFILES header, then the wide paths, each ended
// by a NUL and the list by another.
HDROP MakeDrop(const std::vector<fs::path>& Files) {
    std::wstring List;
    for (const fs::path& File : Files) {
        List += File.wstring();
        List.push_back(L'\0');
    }
    List.push_back(L'\0');
    const std::size_t Size = sizeof(DROPFILES) + List.size() * sizeof(wchar_t);
    const HGLOBAL Memory = ::GlobalAlloc(GHND, Size);
    auto* Header = static_cast<DROPFILES*>(::GlobalLock(Memory));
    Header->pFiles = sizeof(DROPFILES);
    Header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(Header) + sizeof(DROPFILES), List.data(),
                List.size() * sizeof(wchar_t));
    ::GlobalUnlock(Memory);
    return static_cast<HDROP>(Memory);
}

std::string MemoText(HWND Form) {
    const HWND Memo = ::GetDlgItem(Form, win32::ControlId("LogMemo"));
    std::wstring Text(static_cast<std::size_t>(::GetWindowTextLengthW(Memo)) + 1, L'\0');
    Text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(Memo, Text.data(), static_cast<int>(Text.size()))));
    return win32::WideToUtf8(Text);
}

fs::path CurrentDirectory() {
    std::wstring Path(MAX_PATH, L'\0');
    Path.resize(::GetCurrentDirectoryW(MAX_PATH, Path.data()));
    return Path;
}

// The visible dialog of this process; other programs may show theirs meanwhile.
HWND OwnDialog() {
    for (HWND Window = ::FindWindowW(L"#32770", nullptr); Window != nullptr;
         Window = ::FindWindowExW(nullptr, Window, L"#32770", nullptr)) {
        DWORD Owner = 0;
        ::GetWindowThreadProcessId(Window, &Owner);
        if (Owner == ::GetCurrentProcessId() && ::IsWindowVisible(Window)) {
            return Window;
        }
    }
    return nullptr;
}

// What the open dialog's name box shows when "Check and fix CRC" opens it; the dialog is
// cancelled from a thread of its own while the window's thread runs it.
std::wstring OfferedByTheDialog(win32::TMainForm& Form) {
    std::wstring Offered;
    std::thread Watcher([&Offered] {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        HWND Dialog = nullptr;
        while ((Dialog = OwnDialog()) == nullptr && std::chrono::steady_clock::now() < Deadline) {
            ::Sleep(50);
        }
        constexpr int FileNameBox = 0x47C;  // the file-name combo box of the dialog
        wchar_t Text[MAX_PATH] = {};
        ::SendDlgItemMessageW(Dialog, FileNameBox, WM_GETTEXT, MAX_PATH,
                              reinterpret_cast<LPARAM>(Text));
        Offered = Text;
        ::PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Form.OpenFileButtonClick();
    Watcher.join();
    return Offered;
}

class MainFormDrop : public ::testing::Test {
  protected:
    void SetUp() override { Start = CurrentDirectory(); }
    void TearDown() override { ::SetCurrentDirectoryW(Start.c_str()); }
    fs::path Start;
    test::TempDir First;
    test::TempDir Second;
    win32::TMainForm Form{::GetModuleHandleW(nullptr)};
};

// Each dropped file runs the dialog's command, in the order of the drop: its folder becomes the
// current directory and the dialog offers the last one next.
TEST_F(MainFormDrop, DroppedFilesAreCheckedInOrderAndTheLastIsOfferedNext) {
    test::WriteBytes(First.File("a.img"), "x");
    test::WriteBytes(Second.File("b.img"), "yyy");
    ::SendMessageW(
        Form.Handle(), WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({First.Path() / "a.img", Second.Path() / "b.img"})), 0);
    const std::string Unsupported =
        "Error: Unsupported file size. Only 512 KB and 256 KB images are supported.\r\n";
    EXPECT_EQ(MemoText(Form.Handle()),
              std::string(GreetingLine) + "\r\n\r\nFile name: a.img\r\nFile size: 1 bytes\r\n" +
                  Unsupported + "\r\nFile name: b.img\r\nFile size: 3 bytes\r\n" + Unsupported);
    EXPECT_TRUE(fs::equivalent(CurrentDirectory(), Second.Path()));
    // The dialog opens in the file's folder and shows its name.
    EXPECT_EQ(OfferedByTheDialog(Form), L"b.img");
}

// A name's right-to-left override or line separator, and a message's control characters, are
// escapes in the memo, as the Qt window and the command line write them.
TEST_F(MainFormDrop, ControlCharactersAreEscapedInTheMemo) {
    const fs::path Turned = First.Path() / L"tos\u202Egmi.exe\u2028.img";
    test::WriteBytes(Turned, "x");
    ::SendMessageW(Form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({Turned})), 0);
    Form.LogMessage("evil\x1b[2J\nError: fake \xc2\x9b");
    const std::string Memo = MemoText(Form.Handle());
    EXPECT_NE(Memo.find("\r\nFile name: tos\\u202Egmi.exe\\u2028.img\r\n"), std::string::npos)
        << Memo;
    EXPECT_TRUE(Memo.ends_with("\r\nevil\\x1B[2J\\x0AError: fake \\u009B\r\n")) << Memo;
    for (const char* Raw : {"\u202E", "\u2028", "\x1b", "\xc2\x9b"}) {
        EXPECT_EQ(Memo.find(Raw), std::string::npos) << Raw;
    }
}

}  // namespace
}  // namespace quorvex
