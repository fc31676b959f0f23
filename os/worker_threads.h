// Threads for work side by side: how many processors the process may run on, and threads with
// small stacks, so that a batch's threads take little of what a limit on the address space
// leaves (ulimit -v), and a thread that the system cannot start is a thread fewer, not a failure.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "os/replaceable_calls.h"

namespace quorvex {

// A worker's stack: a check's deepest calls take a few kilobytes of it; the system's default
// (8 MB on Linux) would hold the whole address space of a limited run for eight threads.
inline constexpr std::size_t WorkerStackSize = std::size_t{256} << 10;

// A running thread, joined when it is destroyed.
class WorkerThread {
  public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread() = default;
};

// The system's threads behind a replaceable interface, so that a test can refuse a start.
class ThreadCalls {
  public:
    virtual ~ThreadCalls() = default;
    // The processors that this process may run on, at least 1: those of its affinity mask on
    // Linux (taskset, a container's set of processors), the machine's elsewhere.
    virtual unsigned UsableProcessors();
    // Body run on a new thread with a stack of WorkerStackSize; null when the system cannot
    // start a thread now (no memory for its stack, a limit on threads). Body must not throw.
    virtual std::unique_ptr<WorkerThread> Start(std::function<void()> Body);
};

inline ThreadCalls& Threads() {
    return ReplaceableCalls<ThreadCalls>::InUse();
}

using ScopedThreadCalls = ReplaceableCalls<ThreadCalls>::Scoped;

}  // namespace quorvex
