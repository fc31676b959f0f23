#include "os/temporary_names_win32.h"

#include <windows.h>

#include <atomic>

#include "os/system_win32.h"
#include "os/temporary_table.h"

namespace quorvex::win32 {

namespace {

// The longest path the system takes, and its end.
TemporaryTable<wchar_t, 32768, 8> Temporaries;
// How many holds are open; the handler, which runs on a thread of its own, waits for none.
std::atomic<int> Holds{0};
std::atomic<bool> HandlerInstalled{false};

BOOL WINAPI RemoveTemporaries(DWORD) {
    while (Holds.load() > 0) {
        ::Sleep(10);
    }
    Temporaries.RemoveEach([](const wchar_t* Path) { System().Delete(Path); });
    return FALSE;  // the program ends as it would have
}

void InstallHandler() {
    if (!HandlerInstalled.exchange(true)) {
        ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    }
}

}  // namespace

void RememberTemporary(const std::wstring& Path) {
    InstallHandler();
    Temporaries.Remember(Path);
}

void ForgetTemporary(const std::wstring& Path) {
    Temporaries.Forget(Path);
}

void HoldConsoleEnding() {
    InstallHandler();
    ++Holds;
}

void ReleaseConsoleEnding() {
    int Open = Holds.load();
    while (Open > 0 && !Holds.compare_exchange_weak(Open, Open - 1)) {
    }
}

}  // namespace quorvex::win32
