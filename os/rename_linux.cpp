// The rename that refuses to replace, on Linux.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "os/io_posix.h"

namespace quorvex::posix {

int RenameNoReplace(const std::string& From, const std::string& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // File systems that lack the flag say so; a second link serves them.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        return RenameByLink(From, To);
    }
    return errno;
}

}  // namespace quorvex::posix
