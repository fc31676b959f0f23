#include "os/temporary_names_win32.h"

#include <windows.h>

#include <atomic>

#include "os/system_win32.h"
#include "os/temporary_table.h"

namespace quorvex::win32 {

namespace {

// The longest path the system takes, and its end.
TemporaryTable<wchar_t, 32768, 8> Temporaries;
std::atomic<bool> Publishing{false};
std::atomic<bool> HandlerInstalled{false};

BOOL WINAPI RemoveTemporaries(DWORD) {
    while (Publishing.load()) {
        ::Sleep(10);
    }
    Temporaries.RemoveEach([](const wchar_t* Path) { System().Delete(Path); });
    return FALSE;  // the program ends as it would have
}

}  // namespace

void RememberTemporary(const std::wstring& Path) {
    if (!HandlerInstalled.exchange(true)) {
        ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    }
    Temporaries.Remember(Path);
}

void ForgetTemporary(const std::wstring& Path) {
    Temporaries.Forget(Path);
}

void HoldConsoleEnding() {
    Publishing.store(true);
}

void ReleaseConsoleEnding() {
    Publishing.store(false);
}

}  // namespace quorvex::win32
