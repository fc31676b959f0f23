#include "os/temporary_names_posix.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "os/temporary_table.h"

namespace quorvex::posix {

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

TemporaryTable<char, PATH_MAX, 16> Temporaries;
std::atomic<bool> HandlersInstalled{false};
// The mask before the outermost hold, and how many holds are open (one thread holds them).
sigset_t SavedMask;
int Holds = 0;

void RemoveAndEnd(int Signal) {
    Temporaries.RemoveEach([](const char* Path) { ::unlink(Path); });
    ::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

void InstallHandlers() {
    if (HandlersInstalled.exchange(true)) {
        return;
    }
    for (const int Signal : EndingSignals) {
        struct sigaction Current {};
        if (::sigaction(Signal, nullptr, &Current) != 0 || Current.sa_handler != SIG_DFL ||
            (Current.sa_flags & SA_SIGINFO) != 0) {
            continue;  // ignored, or handled by someone else
        }
        struct sigaction Action {};
        Action.sa_handler = RemoveAndEnd;
        sigemptyset(&Action.sa_mask);
        for (const int Other : EndingSignals) {
            sigaddset(&Action.sa_mask, Other);
        }
        ::sigaction(Signal, &Action, nullptr);
    }
}

sigset_t EndingSet() {
    sigset_t Set;
    sigemptyset(&Set);
    for (const int Signal : EndingSignals) {
        sigaddset(&Set, Signal);
    }
    return Set;
}

}  // namespace

void RememberTemporary(const std::string& Path) {
    InstallHandlers();
    Temporaries.Remember(Path);
}

void ForgetTemporary(const std::string& Path) {
    Temporaries.Forget(Path);
}

void BlockEndingSignals() {
    if (Holds++ == 0) {
        const sigset_t Set = EndingSet();
        ::sigprocmask(SIG_BLOCK, &Set, &SavedMask);
    }
}

void UnblockEndingSignals() {
    if (Holds > 0 && --Holds == 0) {
        ::sigprocmask(SIG_SETMASK, &SavedMask, nullptr);
    }
}

}  // namespace quorvex::posix
