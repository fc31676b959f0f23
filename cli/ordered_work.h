// Tasks worked on ahead by a few threads and finished one by one in their order on the calling
// thread: a batch of checks reads and checks its images side by side, and its lines and verdicts
// come out as one check after the other would give them.
#pragma once

#include <cstddef>
#include <functional>

namespace quorvex::cli {

// How many threads WorkInOrder should use for Count tasks here: one for each processor that the
// process may run on, at most MostWorkers and at most Count; 1 means the calling thread alone.
unsigned WorkersFor(std::size_t Count);

// What a task's work came to: done, or short of what the system lends a process (descriptors,
// memory) while other tasks ran beside it, and to be done again when fewer run.
enum class WorkDone { Done, Short };

// Runs Work(0, ...) .. Work(Count - 1, ...) on up to Workers threads and Finish(0) .. Finish(Count
// - 1) on the calling thread, Finish(K) after Work(K) has returned and after Finish(K - 1); no
// Work runs more than Ahead tasks before the last one finished. What Work(K) stores for
// Finish(K) is seen by it. An exception from Work(K) is thrown here in place of Finish(K), once
// every thread has stopped; one from Finish(K) likewise. Idle, when given, is called on the
// calling thread when it has waited for a task's work for a fiftieth of a second.
//
// Work(K, Alone) runs beside other tasks unless Alone, and may then come short (return Short or
// throw std::bad_alloc): the thread it ran on stops, and the calling thread does the task again
// in its turn; when that comes short too, every other thread stops, and that task and the rest
// run on the calling thread alone, where Work must do its task whatever it lacks. A thread that
// cannot be started is one fewer; with none, or with Workers 1, each Work runs alone just before
// its Finish, on the calling thread.
void WorkInOrder(std::size_t Count, unsigned Workers, std::size_t Ahead,
                 const std::function<WorkDone(std::size_t, bool)>& Work,
                 const std::function<void(std::size_t)>& Finish,
                 const std::function<void()>& Idle = {});

}  // namespace quorvex::cli
