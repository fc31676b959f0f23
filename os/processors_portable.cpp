// The machine's processors, on the systems without an affinity mask asked for here.
#include <algorithm>
#include <thread>

#include "os/worker_threads.h"

namespace quorvex {

unsigned ThreadCalls::UsableProcessors() {
    return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace quorvex
