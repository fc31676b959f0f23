#include "os/temporary_names_win32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "os/system_win32.h"

namespace quorvex::win32 {

namespace {

// A fixed table, as the console's handler runs on a thread of its own at any moment.
struct Slot {
    std::atomic<bool> Used{false};
    wchar_t Path[32768] = {};
};
Slot Slots[8];
std::atomic<bool> Publishing{false};
std::atomic<bool> HandlerInstalled{false};

BOOL WINAPI RemoveTemporaries(DWORD) {
    while (Publishing.load()) {
        ::Sleep(10);
    }
    for (Slot& Entry : Slots) {
        if (Entry.Used.load()) {
            System().Delete(Entry.Path);
        }
    }
    return FALSE;  // the program ends as it would have
}

}  // namespace

void RememberTemporary(const std::wstring& Path) {
    if (!HandlerInstalled.exchange(true)) {
        ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    }
    for (Slot& Entry : Slots) {
        if (!Entry.Used.load() && Path.size() < std::size(Entry.Path)) {
            std::copy(Path.begin(), Path.end(), Entry.Path);
            Entry.Path[Path.size()] = L'\0';
            Entry.Used.store(true);
            return;
        }
    }
}

void ForgetTemporary(const std::wstring& Path) {
    for (Slot& Entry : Slots) {
        if (Entry.Used.load() && Path == Entry.Path) {
            Entry.Used.store(false);
            return;
        }
    }
}

void HoldConsoleEnding() {
    Publishing.store(true);
}

void ReleaseConsoleEnding() {
    Publishing.store(false);
}

}  // namespace quorvex::win32
