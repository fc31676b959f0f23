// Systems without /proc and /sys of Linux's kind: no file is made up as it is read.
#include "os/pseudo_file_posix.h"

namespace quorvex::posix {

bool IsPseudoFile(int) {
    return false;
}

bool IsOnPseudoFileSystem(const char*) {
    return false;
}

}  // namespace quorvex::posix
