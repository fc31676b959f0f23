#include "os/temporary_names_posix.h"

#include <signal.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvex
