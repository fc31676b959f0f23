// Tasks worked on by several threads are finished in their order, each after its own work,
// never too far behind the work; a failure on any thread is thrown on the calling one; a task
// that comes short beside others is done again when fewer run, and threads that cannot be
// started are threads fewer.
#include "cli/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "os/worker_threads.h"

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
                [&](std::size_t K, bool) {
                    {
                        const std::lock_guard Lock(Mutex);
                        ++Started;
                        MostAhead = std::max(MostAhead, Started - Finished.size());
                    }
                    Results[K] = K * K;
                    WorkedOn[K] = std::this_thread::get_id();
                    return WorkDone::Done;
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
                    [&](std::size_t K, bool) {
                        if (InWork && K == 37) {
                            throw std::runtime_error("work 37");
                        }
                        return WorkDone::Done;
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

// A pool of Tokens that works side by side share, as a run's descriptors are shared: a work that
// finds none left comes short (by its answer or by std::bad_alloc), unless it runs alone. Every
// task is still done exactly once to its end and finished in order, whatever the pool holds.
TEST(WorkInOrder, WorkThatComesShortBesideOthersIsDoneAgainWhenFewerRun) {
    for (const int Tokens : {0, 1, 3}) {
        for (const bool Throws : {false, true}) {
            constexpr std::size_t Count = 400;
            std::atomic<int> Left = Tokens;
            std::vector<int> Done(Count, 0);
            std::vector<std::size_t> Finished;
            WorkInOrder(
                Count, 6, 32,
                [&](std::size_t K, bool Alone) {
                    if (!Alone && Left.fetch_sub(1) <= 0) {
                        ++Left;
                        if (Throws) {
                            throw std::bad_alloc();
                        }
                        return WorkDone::Short;
                    }
                    std::this_thread::yield();
                    ++Done[K];
                    if (!Alone) {
                        ++Left;
                    }
                    return WorkDone::Done;
                },
                [&](std::size_t K) {
                    EXPECT_EQ(Done[K], 1) << K;
                    Finished.push_back(K);
                });
            ASSERT_EQ(Finished.size(), Count) << Tokens;
            EXPECT_TRUE(std::is_sorted(Finished.begin(), Finished.end()));
            EXPECT_EQ(std::count(Done.begin(), Done.end(), 1), static_cast<std::ptrdiff_t>(Count));
        }
    }
}

// The system's threads, of which only the first Allowed start.
class FewThreads final : public ThreadCalls {
  public:
    explicit FewThreads(int Allowed) : Allowed_(Allowed) {}
    unsigned UsableProcessors() override { return Processors; }
    std::unique_ptr<WorkerThread> Start(std::function<void()> Body) override {
        if (Started >= Allowed_) {
            return nullptr;
        }
        ++Started;
        return ThreadCalls::Start(std::move(Body));
    }
    unsigned Processors = 4;
    int Started = 0;

  private:
    int Allowed_;
};

TEST(WorkInOrder, ThreadsThatCannotBeStartedAreThreadsFewer) {
    for (const int Allowed : {0, 1, 3}) {
        FewThreads System(Allowed);
        const ScopedThreadCalls Replaced(System);
        std::vector<std::thread::id> WorkedOn(200);
        std::vector<std::size_t> Finished;
        WorkInOrder(
            WorkedOn.size(), 8, 16,
            [&](std::size_t K, bool Alone) {
                WorkedOn[K] = std::this_thread::get_id();
                EXPECT_EQ(Alone, Allowed == 0);
                return WorkDone::Done;
            },
            [&](std::size_t K) { Finished.push_back(K); });
        EXPECT_EQ(System.Started, Allowed);
        ASSERT_EQ(Finished.size(), WorkedOn.size());
        EXPECT_TRUE(std::is_sorted(Finished.begin(), Finished.end()));
        if (Allowed == 0) {
            EXPECT_EQ(std::count(WorkedOn.begin(), WorkedOn.end(), std::this_thread::get_id()),
                      static_cast<std::ptrdiff_t>(WorkedOn.size()));
        }
    }
}

// The calling thread lets Idle put out what was told when it has waited a moment: here task 0's
// work waits for Idle, and would wait for ever if the calling thread only waited.
TEST(WorkInOrder, IdleComesWhileTheCallingThreadWaits) {
    std::mutex Mutex;
    std::condition_variable Called;
    bool Idled = false;
    bool InTime = true;
    WorkInOrder(
        4, 2, 4,
        [&](std::size_t K, bool) {
            if (K == 0) {
                std::unique_lock Lock(Mutex);
                InTime = Called.wait_for(Lock, std::chrono::seconds(10), [&] { return Idled; });
            }
            return WorkDone::Done;
        },
        [](std::size_t) {},
        [&] {
            {
                const std::lock_guard Lock(Mutex);
                Idled = true;
            }
            Called.notify_all();
        });
    EXPECT_TRUE(InTime);
}

TEST(WorkersFor, OneForEachUsableProcessorAtMostEightAndNoMoreThanTheTasks) {
    FewThreads System(8);
    const ScopedThreadCalls Replaced(System);
    const struct {
        unsigned Processors;
        std::size_t Tasks;
        unsigned Workers;
    } Rows[] = {{4, 0, 1},    {4, 1, 1},    {4, 2, 2},    {4, 1000, 4},
                {1, 1000, 1}, {3, 1000, 3}, {64, 1000, 8}};
    for (const auto& Row : Rows) {
        System.Processors = Row.Processors;
        EXPECT_EQ(WorkersFor(Row.Tasks), Row.Workers) << Row.Processors << " " << Row.Tasks;
    }
}

}  // namespace
}  // namespace quorvex::cli
