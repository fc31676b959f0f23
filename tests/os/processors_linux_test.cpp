// The processors counted are those of the affinity mask (taskset's), not the machine's.
#include <sched.h>

#include <gtest/gtest.h>

#include <thread>

#include "os/worker_threads.h"

namespace quorvex {
namespace {

TEST(ProcessorsLinux, TheAffinityMaskIsCounted) {
    cpu_set_t Before;
    ASSERT_EQ(sched_getaffinity(0, sizeof Before, &Before), 0);
    EXPECT_EQ(Threads().UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&Before)));
    std::size_t First = 0;
    while (!CPU_ISSET(First, &Before)) {
        ++First;
    }
    // The mask of this thread alone, which is what the call asks of: one processor.
    cpu_set_t One;
    CPU_ZERO(&One);
    CPU_SET(First, &One);
    ASSERT_EQ(sched_setaffinity(0, sizeof One, &One), 0);
    const unsigned Counted = Threads().UsableProcessors();
    ASSERT_EQ(sched_setaffinity(0, sizeof Before, &Before), 0);
    EXPECT_EQ(Counted, 1U);
}

}  // namespace
}  // namespace quorvex
