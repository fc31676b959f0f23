// The processors of the process's affinity mask, which taskset, a container's set of processors
// or a service manager may make fewer than the machine's.
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>

#include "os/worker_threads.h"

namespace quorvex {

namespace {

// Enough for the machines of today at once; a larger mask is asked for when this one is short.
constexpr std::size_t FirstMaskSize = 1024;
constexpr std::size_t LargestMaskSize = std::size_t{1} << 16;

}  // namespace

unsigned ThreadCalls::UsableProcessors() {
    for (std::size_t Size = FirstMaskSize; Size <= LargestMaskSize; Size *= 2) {
        cpu_set_t* const Mask = CPU_ALLOC(Size);
        if (Mask == nullptr) {
            break;
        }
        const std::size_t Bytes = CPU_ALLOC_SIZE(Size);
        const bool Told = ::sched_getaffinity(0, Bytes, Mask) == 0;
        const int Count = Told ? CPU_COUNT_S(Bytes, Mask) : 0;
        CPU_FREE(Mask);
        if (Told) {
            return Count > 0 ? static_cast<unsigned>(Count) : 1U;
        }
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace quorvex
