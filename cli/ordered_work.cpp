#include "cli/ordered_work.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "os/worker_threads.h"

namespace quorvex::cli {

namespace {

// Beyond eight threads reading images from the page cache side by side, the memory's speed
// and not the cores decides.
constexpr unsigned MostWorkers = 8;

// How long the calling thread waits for a task's work before it calls Idle: what it told
// before goes out within this time of a wait, and in large blocks while the work keeps up.
constexpr std::chrono::milliseconds IdleAfter{20};

enum class TaskState : char {
    Open,   // not taken yet
    Taken,  // a thread works on it
    Done,   // its work returned or threw
    Short,  // its work came short beside others, to be done again in its turn
};

// The tasks' state, shared by the threads under one lock. The calling thread and the workers
// wait on condition variables of their own, each woken only when what it waits for may have
// come: a batch's thousands of tasks would otherwise wake every thread for each of them.
class TaskBoard {
  public:
    TaskBoard(std::size_t Count, std::size_t Ahead)
        : States_(Count, TaskState::Open), Failures_(Count), Ahead_(Ahead) {}

    void Join() {
        const std::lock_guard Lock(Mutex_);
        ++Live_;
    }

    // A worker that stops taking tasks.
    void Leave() {
        {
            const std::lock_guard Lock(Mutex_);
            --Live_;
        }
        Turn_.notify_one();
    }

    // The next task a worker may take, or false once there is none or the run stops.
    bool Take(std::size_t& Task) {
        std::unique_lock Lock(Mutex_);
        ++WaitingWorkers_;
        Opened_.wait(Lock, [&] { return Stopped_ || Next_ >= States_.size() || InWindow(); });
        --WaitingWorkers_;
        if (Stopped_ || Next_ >= States_.size()) {
            return false;
        }
        Task = Next_++;
        States_[Task] = TaskState::Taken;
        return true;
    }

    void Complete(std::size_t Task, bool Short, std::exception_ptr Failure) {
        bool Awaited = false;
        {
            const std::lock_guard Lock(Mutex_);
            States_[Task] = Short ? TaskState::Short : TaskState::Done;
            Failures_[Task] = std::move(Failure);
            Awaited = Awaited_ == Task;
        }
        if (Awaited) {
            Turn_.notify_one();
        }
    }

    bool NoneLive() {
        const std::lock_guard Lock(Mutex_);
        return Live_ == 0;
    }

    // Waits for Task's turn: Done (Failure its exception or null), Short, or Open when no
    // worker is left to take it, which the calling thread then has. Idle, when given, is
    // called once the wait has lasted IdleAfter.
    TaskState AwaitTurn(std::size_t Task, std::exception_ptr& Failure,
                        const std::function<void()>& Idle) {
        std::unique_lock Lock(Mutex_);
        Awaited_ = Task;
        const auto HasTurn = [&] {
            const TaskState State = States_[Task];
            return State == TaskState::Done || State == TaskState::Short ||
                   (State == TaskState::Open && (Live_ == 0 || Stopped_));
        };
        if (Idle && !Turn_.wait_for(Lock, IdleAfter, HasTurn)) {
            Lock.unlock();
            Idle();
            Lock.lock();
        }
        Turn_.wait(Lock, HasTurn);
        Awaited_ = NoTask;
        if (States_[Task] == TaskState::Open) {
            States_[Task] = TaskState::Taken;
            Next_ = Task + 1;
        }
        Failure = Failures_[Task];
        return States_[Task];
    }

    void MarkFinished(std::size_t Task) {
        bool Wake = false;
        {
            const std::lock_guard Lock(Mutex_);
            Finished_ = Task + 1;
            Wake = WaitingWorkers_ > 0 && InWindow();
        }
        if (Wake) {
            Opened_.notify_one();  // one task more may be taken
        }
    }

    void Stop() {
        {
            const std::lock_guard Lock(Mutex_);
            Stopped_ = true;
        }
        Opened_.notify_all();
    }

  private:
    static constexpr std::size_t NoTask = ~std::size_t{0};

    bool InWindow() const { return Next_ < Finished_ + Ahead_; }

    std::mutex Mutex_;
    std::condition_variable Opened_;  // the workers': a task may be taken, or the run stops
    std::condition_variable Turn_;    // the calling thread's: the task it awaits has an end
    std::vector<TaskState> States_;
    std::vector<std::exception_ptr> Failures_;
    std::size_t Ahead_;
    std::size_t Next_ = 0;
    std::size_t Finished_ = 0;
    std::size_t Awaited_ = NoTask;
    unsigned Live_ = 0;
    unsigned WaitingWorkers_ = 0;
    bool Stopped_ = false;
};

// Work(Task, Alone) as the board takes it: whether it came short, and its failure.
bool CameShort(const std::function<WorkDone(std::size_t, bool)>& Work, std::size_t Task, bool Alone,
               std::exception_ptr& Failure) {
    try {
        return Work(Task, Alone) == WorkDone::Short && !Alone;
    } catch (const std::bad_alloc&) {
        if (!Alone) {
            return true;
        }
        Failure = std::current_exception();
    } catch (...) {
        Failure = std::current_exception();
    }
    return false;
}

// The workers, as many as the system starts, stopped and joined however the calling thread
// leaves.
class WorkerThreads {
  public:
    WorkerThreads(TaskBoard& Board, unsigned Count,
                  const std::function<WorkDone(std::size_t, bool)>& Work)
        : Board_(Board) {
        for (unsigned K = 0; K < Count; ++K) {
            Board.Join();
            std::unique_ptr<WorkerThread> Thread =
                Threads().Start([&Board, &Work] { WorkOn(Board, Work); });
            if (Thread == nullptr) {
                Board.Leave();
                break;
            }
            Threads_.push_back(std::move(Thread));
        }
    }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { StopAll(); }

    // Every worker stopped once its task is done, and joined.
    void StopAll() {
        Board_.Stop();
        Threads_.clear();
    }

  private:
    static void WorkOn(TaskBoard& Board, const std::function<WorkDone(std::size_t, bool)>& Work) {
        std::size_t Task = 0;
        bool Short = false;
        while (!Short && Board.Take(Task)) {
            std::exception_ptr Failure;
            Short = CameShort(Work, Task, false, Failure);
            Board.Complete(Task, Short, std::move(Failure));
        }
        Board.Leave();
    }

    TaskBoard& Board_;
    std::vector<std::unique_ptr<WorkerThread>> Threads_;
};

// Task's work on the calling thread, beside the workers left or alone once one came short.
std::exception_ptr WorkOnCallingThread(const std::function<WorkDone(std::size_t, bool)>& Work,
                                       std::size_t Task, WorkerThreads& Threads, bool& Alone) {
    std::exception_ptr Failure;
    if (!Alone && !CameShort(Work, Task, false, Failure)) {
        return Failure;
    }
    if (!Alone) {
        Threads.StopAll();
        Alone = true;
    }
    CameShort(Work, Task, true, Failure);
    return Failure;
}

}  // namespace

unsigned WorkersFor(std::size_t Count) {
    return static_cast<unsigned>(std::min<std::size_t>(
        {Threads().UsableProcessors(), MostWorkers, std::max<std::size_t>(Count, 1)}));
}

void WorkInOrder(std::size_t Count, unsigned Workers, std::size_t Ahead,
                 const std::function<WorkDone(std::size_t, bool)>& Work,
                 const std::function<void(std::size_t)>& Finish,
                 const std::function<void()>& Idle) {
    TaskBoard Board(Count, std::max<std::size_t>(Ahead, 1));
    std::exception_ptr Failure;
    {
        WorkerThreads Threads(Board, Workers <= 1 ? 0 : Workers, Work);
        bool Alone = Board.NoneLive();
        for (std::size_t Task = 0; Task < Count && !Failure; ++Task) {
            if (Board.AwaitTurn(Task, Failure, Idle) != TaskState::Done) {
                // Once every worker has stopped, nothing runs beside the calling thread.
                Alone = Alone || Board.NoneLive();
                Failure = WorkOnCallingThread(Work, Task, Threads, Alone);
            }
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
