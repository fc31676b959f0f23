// The rename that refuses to replace, on Linux: renameat2's flag, or a second link on file
// systems that lack it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/system_posix.h"

namespace quorvex::posix {

int SystemCalls::Rename(const char* From, const char* To, bool NoReplace) {
    if (!NoReplace) {
        return ::rename(From, To);
    }
    if (::renameat2(AT_FDCWD, From, AT_FDCWD, To, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    if (::link(From, To) != 0) {
        return -1;
    }
    ::unlink(From);
    return 0;
}

}  // namespace quorvex::posix
