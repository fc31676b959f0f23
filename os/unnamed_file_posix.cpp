// Systems without unnamed files: every new file is written under a temporary name.
#include <cerrno>

#include "os/unnamed_file_posix.h"

namespace quorvex::posix {

int OpenUnnamedFile(const std::string&) {
    errno = EOPNOTSUPP;
    return -1;
}

int NameUnnamedFile(int, const std::string&) {
    errno = EOPNOTSUPP;
    return -1;
}

}  // namespace quorvex::posix
