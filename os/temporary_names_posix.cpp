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
// How many holds are open (one thread takes them) and the mask before the outermost. A hold
// blocks the signals in its thread; one that another thread of the program (a window's) takes
// meanwhile is kept in Pending until the outermost hold ends.
std::atomic<int> Holds{0};
std::atomic<int> Pending{0};
sigset_t SavedMask;

void EndBy(int Signal) {
    Temporaries.RemoveEach([](const char* Path) { ::unlink(Path); });
    ::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

// Pending is set first, so that a hold that ends meanwhile finds it.
void RemoveAndEnd(int Signal) {
    Pending.store(Signal);
    if (Holds.load() == 0) {
        EndBy(Signal);
    }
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
        Action.sa_flags = SA_RESTART;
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
    InstallHandlers();
    if (Holds.load() == 0) {
        const sigset_t Set = EndingSet();
        ::sigprocmask(SIG_BLOCK, &Set, &SavedMask);
    }
    Holds.fetch_add(1);
}

// A signal that this thread held acts as the mask is restored; one that another thread took
// acts after that.
void UnblockEndingSignals() {
    if (Holds.load() == 0 || Holds.fetch_sub(1) != 1) {
        return;
    }
    ::sigprocmask(SIG_SETMASK, &SavedMask, nullptr);
    if (const int Signal = Pending.load(); Signal != 0) {
        EndBy(Signal);
    }
}

}  // namespace quorvex::posix
