// Tasks worked on by several threads are finished in their order, each after its own work,
// never too far behind the work; a failure on any thread is thrown on the calling one.
#include "cli/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvex::cli {
namespace {

TEST(WorkInOrder, FinishesEachTaskInOrderAfterItsWorkAndNeverTooFarBehind) {
    for (const unsigned Workers : {1U, 2U, 5U}) {
        for (const std::size_t Ahead : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            constexpr std::size_t Count = 300;
            std::vector<std::size_t> Results(Count);
            std::vector<std::size_t> Finished;
            std::mutex Mutex;
            std::size_t Started = 0;
            std::size_t MostAhead = 0;
            std::vector<std::thread::id> WorkedOn(Count);
            WorkInOrder(
                Count, Workers, Ahead,
                [&](std::size_t K) {
                    {
                        const std::lock_guard Lock(Mutex);
                        ++Started;
                        MostAhead = std::max(MostAhead, Started - Finished.size());
                    }
                    Results[K] = K * K;
                    WorkedOn[K] = std::this_thread::get_id();
                },
                [&](std::size_t K) {
                    EXPECT_EQ(Results[K], K * K);
                    const std::lock_guard Lock(Mutex);
                    Finished.push_back(K);
                });
            ASSERT_EQ(Finished.size(), Count);
            for (std::size_t K = 0; K < Count; ++K) {
                EXPECT_EQ(Finished[K], K);
            }
            EXPECT_LE(MostAhead, Workers <= 1 ? 1 : Ahead) << Workers << " " << Ahead;
            // One worker is the calling thread itself.
            if (Workers <= 1) {
                EXPECT_EQ(WorkedOn.front(), std::this_thread::get_id());
            }
        }
    }
}

TEST(WorkInOrder, AFailureIsThrownInItsTurnOnTheCallingThread) {
    for (const bool InWork : {true, false}) {
        for (const unsigned Workers : {1U, 4U}) {
            std::vector<std::size_t> Finished;
            const auto Run = [&] {
                WorkInOrder(
                    100, Workers, 8,
                    [&](std::size_t K) {
                        if (InWork && K == 37) {
                            throw std::runtime_error("work 37");
                        }
                    },
                    [&](std::size_t K) {
                        if (!InWork && K == 37) {
                            throw std::runtime_error("finish 37");
                        }
                        Finished.push_back(K);
                    });
            };
            EXPECT_THROW(Run(), std::runtime_error);
            ASSERT_EQ(Finished.size(), 37U);
            EXPECT_EQ(Finished.back(), 36U);
        }
    }
}

TEST(WorkersFor, AtLeastOneAndNoMoreThanTheTasks) {
    EXPECT_EQ(WorkersFor(0), 1U);
    EXPECT_EQ(WorkersFor(1), 1U);
    EXPECT_GE(WorkersFor(1000), 1U);
    EXPECT_LE(WorkersFor(1000), 8U);
    EXPECT_LE(WorkersFor(2), 2U);
}

}  // namespace
}  // namespace quorvex::cli
