// A worker thread runs its body and is joined by its end; many of them start within what a
// small address space leaves, each stack being small.
#include "os/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorvex {
namespace {

TEST(WorkerThreads, EachRunsItsBodyAndIsJoinedWhenDestroyed) {
    std::atomic<int> Ran = 0;
    std::vector<std::thread::id> Ids(8);
    {
        std::vector<std::unique_ptr<WorkerThread>> Started;
        for (std::size_t K = 0; K < Ids.size(); ++K) {
            Started.push_back(Threads().Start([&, K] {
                Ids[K] = std::this_thread::get_id();
                ++Ran;
            }));
            ASSERT_NE(Started.back(), nullptr);
        }
    }
    EXPECT_EQ(Ran, 8);
    for (const std::thread::id Id : Ids) {
        EXPECT_NE(Id, std::this_thread::get_id());
    }
}

TEST(WorkerThreads, UsableProcessorsAreAtLeastOne) {
    EXPECT_GE(Threads().UsableProcessors(), 1U);
}

}  // namespace
}  // namespace quorvex
