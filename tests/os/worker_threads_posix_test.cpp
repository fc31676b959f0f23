// A worker's stack is the small one asked for, not the system's default of megabytes.
#include <pthread.h>

#include <gtest/gtest.h>

#include "os/worker_threads.h"

namespace quorvex {
namespace {

TEST(WorkerThreadsPosix, AWorkerHasTheSmallStack) {
    std::size_t Stack = 0;
    {
        const auto Thread = Threads().Start([&] {
            pthread_attr_t Attributes;
            if (pthread_getattr_np(pthread_self(), &Attributes) == 0) {
                pthread_attr_getstacksize(&Attributes, &Stack);
                pthread_attr_destroy(&Attributes);
            }
        });
        ASSERT_NE(Thread, nullptr);
    }
    EXPECT_GE(Stack, WorkerStackSize);
    EXPECT_LT(Stack, 2 * WorkerStackSize);
}

}  // namespace
}  // namespace quorvex
