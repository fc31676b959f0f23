// Tasks worked on ahead by a few threads and finished one by one in their order on the calling
// thread: a batch of checks reads and checks its images side by side, and its lines and verdicts
// come out as one check after the other would give them.
#pragma once

#include <cstddef>
#include <functional>

namespace quorvex::cli {

// How many threads WorkInOrder should use for Count tasks on this machine: one for each core,
// at most MostWorkers and at most Count; 1 means the calling thread alone.
unsigned WorkersFor(std::size_t Count);

// Runs Work(0) .. Work(Count - 1) on Workers threads and Finish(0) .. Finish(Count - 1) on the
// calling thread, Finish(K) after Work(K) has returned and after Finish(K - 1); no Work runs
// more than Ahead tasks before the last one finished. What Work(K) stores for Finish(K) is
// seen by it. An exception from Work(K) is thrown here in place of Finish(K), once every
// thread has stopped; one from Finish(K) likewise. With Workers 1 each Work runs just before
// its Finish, on the calling thread.
void WorkInOrder(std::size_t Count, unsigned Workers, std::size_t Ahead,
                 const std::function<void(std::size_t)>& Work,
                 const std::function<void(std::size_t)>& Finish);

}  // namespace quorvex::cli
