// Files without a name until they are written whole, on Linux: O_TMPFILE, then a link through
// /proc/self/fd, which refuses a taken name as any link does.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "os/system_posix.h"
#include "os/unnamed_file_posix.h"

namespace quorvex::posix {

int OpenUnnamedFile(const std::string& Folder) {
    // Without /proc there is no way to name the file for an unprivileged program.
    struct stat Status {};
    if (System().Stat("/proc/self/fd", &Status) != 0 || !S_ISDIR(Status.st_mode)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return System().OpenAt(AT_FDCWD, Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int NameUnnamedFile(int Descriptor, const std::string& To) {
    const std::string Self = "/proc/self/fd/" + std::to_string(Descriptor);
    return System().LinkAt(AT_FDCWD, Self.c_str(), AT_FDCWD, To.c_str(), AT_SYMLINK_FOLLOW);
}

}  // namespace quorvex::posix
