#include "cli/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvex::cli {

namespace {

// Beyond eight threads reading images from the page cache side by side, the memory's speed
// and not the cores decides.
constexpr unsigned MostWorkers = 8;

// The tasks' state, shared by the threads under one lock.
class TaskBoard {
  public:
    TaskBoard(std::size_t Count, std::size_t Ahead)
        : Done_(Count), Failures_(Count), Ahead_(Ahead) {}

    // The next task a worker may take, or false once there is none or the run stops.
    bool Take(std::size_t& Task) {
        std::unique_lock Lock(Mutex_);
        Changed_.wait(
            Lock, [&] { return Stopped_ || Next_ >= Done_.size() || Next_ < Finished_ + Ahead_; });
        if (Stopped_ || Next_ >= Done_.size()) {
            return false;
        }
        Task = Next_++;
        return true;
    }

    void Complete(std::size_t Task, std::exception_ptr Failure) {
        {
            const std::lock_guard Lock(Mutex_);
            Done_[Task] = true;
            Failures_[Task] = std::move(Failure);
        }
        Changed_.notify_all();
    }

    // Waits for Task's work: its failure, or null.
    std::exception_ptr AwaitDone(std::size_t Task) {
        std::unique_lock Lock(Mutex_);
        Changed_.wait(Lock, [&] { return bool(Done_[Task]); });
        return Failures_[Task];
    }

    void MarkFinished(std::size_t Task) {
        {
            const std::lock_guard Lock(Mutex_);
            Finished_ = Task + 1;
        }
        Changed_.notify_all();
    }

    void Stop() {
        {
            const std::lock_guard Lock(Mutex_);
            Stopped_ = true;
        }
        Changed_.notify_all();
    }

  private:
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<char> Done_;
    std::vector<std::exception_ptr> Failures_;
    std::size_t Ahead_;
    std::size_t Next_ = 0;
    std::size_t Finished_ = 0;
    bool Stopped_ = false;
};

// The workers, stopped and joined however the calling thread leaves.
class WorkerThreads {
  public:
    WorkerThreads(TaskBoard& Board, unsigned Count, const std::function<void(std::size_t)>& Work)
        : Board_(Board) {
        Threads_.reserve(Count);
        for (unsigned K = 0; K < Count; ++K) {
            Threads_.emplace_back([&Board, &Work] { WorkOn(Board, Work); });
        }
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() {
        Board_.Stop();
        for (std::thread& Thread : Threads_) {
            Thread.join();
        }
    }

  private:
    static void WorkOn(TaskBoard& Board, const std::function<void(std::size_t)>& Work) {
        std::size_t Task = 0;
        while (Board.Take(Task)) {
            std::exception_ptr Failure;
            try {
                Work(Task);
            } catch (...) {
                Failure = std::current_exception();
            }
            Board.Complete(Task, std::move(Failure));
        }
    }

    TaskBoard& Board_;
    std::vector<std::thread> Threads_;
};

}  // namespace

unsigned WorkersFor(std::size_t Count) {
    const unsigned Cores = std::max(1U, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::min<std::size_t>({Cores, MostWorkers, std::max<std::size_t>(Count, 1)}));
}

void WorkInOrder(std::size_t Count, unsigned Workers, std::size_t Ahead,
                 const std::function<void(std::size_t)>& Work,
                 const std::function<void(std::size_t)>& Finish) {
    if (Workers <= 1) {
        for (std::size_t Task = 0; Task < Count; ++Task) {
            Work(Task);
            Finish(Task);
        }
        return;
    }
    TaskBoard Board(Count, std::max<std::size_t>(Ahead, 1));
    std::exception_ptr Failure;
    {
        const WorkerThreads Threads(Board, Workers, Work);
        for (std::size_t Task = 0; Task < Count && !Failure; ++Task) {
            Failure = Board.AwaitDone(Task);
            if (!Failure) {
                try {
                    Finish(Task);
                } catch (...) {
                    Failure = std::current_exception();
                }
            }
            Board.MarkFinished(Task);
        }
    }
    if (Failure) {
        std::rethrow_exception(Failure);
    }
}

}  // namespace quorvex::cli
