#include "os/temporary_names_posix.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace quorvex {
namespace {

bool EndingSignalsWait() {
    sigset_t Current;
    sigprocmask(SIG_BLOCK, nullptr, &Current);
    return sigismember(&Current, SIGINT) == 1 && sigismember(&Current, SIGTERM) == 1 &&
           sigismember(&Current, SIGHUP) == 1;
}

// A hold inside a hold (a temporary named while a set takes its names) ends with the outer one.
TEST(EndingSignals, HoldsNestAndTheOutermostEndsThem) {
    ASSERT_FALSE(EndingSignalsWait());
    posix::BlockEndingSignals();
    posix::BlockEndingSignals();
    posix::UnblockEndingSignals();
    EXPECT_TRUE(EndingSignalsWait());
    posix::UnblockEndingSignals();
    EXPECT_FALSE(EndingSignalsWait());
    posix::UnblockEndingSignals();  // one too many changes nothing
    EXPECT_FALSE(EndingSignalsWait());
}

// A hold blocks the signals in its own thread only: one that another thread of the program
// takes (a window has threads of its own) waits as well, and ends the program with the hold.
TEST(EndingSignals, ASignalThatAnotherThreadTakesWaitsForTheHold) {
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
        // The thread starts before the hold, as a window's threads do, with the signals open.
        std::promise<void> Held;
        std::thread Other([Go = Held.get_future()]() mutable {
            Go.wait();
            ::raise(SIGTERM);
        });
        posix::BlockEndingSignals();
        Held.set_value();
        Other.join();
        const char Survived = 'H';
        (void)!::write(Pipe[1], &Survived, 1);
        posix::UnblockEndingSignals();
        ::_exit(0);
    }
    ::close(Pipe[1]);
    char Read = 0;
    EXPECT_EQ(::read(Pipe[0], &Read, 1), 1);
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    EXPECT_EQ(Read, 'H');
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM) << Status;
}

}  // namespace
}  // namespace quorvex
