/*
 * Gives the system's text for an error, and moves a freshly opened descriptor off 0, 1 or 2
 * through the replaceable system calls.
 */
#include "os/io_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/system_posix.h"

namespace quorvex::posix {

std::string SystemText(int ErrorNumber) {
    return std::strerror(ErrorNumber);
}

int AboveStandardDescriptors(int Descriptor) {
    if (Descriptor < 0 || Descriptor > STDERR_FILENO) {
        return Descriptor;
    }
    const int Moved = System().Duplicate(Descriptor);
    // Saved so that the Close cannot overwrite the errno of a failed Duplicate.
    const int Error = errno;
    System().Close(Descriptor);
    errno = Error;
    return Moved;
}

}  // namespace quorvex::posix
