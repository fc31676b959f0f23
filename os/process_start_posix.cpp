#include "os/process_start_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quorvex::posix {

namespace {

bool IsOpen(int Descriptor) {
    return ::fcntl(Descriptor, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

bool PrepareProcessStart() {
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that closes its end of a pipe early is a write error (EPIPE), as a closed output
    // is, and the run goes on with every file; the signal would end it in the middle.
    std::signal(SIGPIPE, SIG_IGN);
    for (int Standard = STDIN_FILENO; Standard <= STDERR_FILENO; ++Standard) {
        if (IsOpen(Standard)) {
            continue;
        }
        // open returns the lowest free descriptor, which is this one. An output is covered
        // read-only: what is written to it fails with EBADF, as on the closed descriptor, so
        // that a program whose output was closed learns that its output is lost.
        const int Null = ::open("/dev/null", O_RDONLY);
        if (Null != Standard) {
            if (Null >= 0) {
                ::close(Null);
            }
            return false;
        }
    }
    return true;
}

}  // namespace quorvex::posix
