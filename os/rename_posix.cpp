// The rename that refuses to replace, on POSIX systems without one of their own: none, so that
// RenameWithoutReplacing links instead.
#include <cerrno>

#include "os/system_posix.h"

namespace quorvex::posix {

int SystemCalls::RenameNoReplace(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

}  // namespace quorvex::posix
