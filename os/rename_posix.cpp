// The rename that refuses to replace, on POSIX systems without one of their own: a second link,
// which the system refuses for a taken name, and the removal of the first.
#include <unistd.h>

#include <cstdio>

#include "os/system_posix.h"

namespace quorvex::posix {

int SystemCalls::Rename(const char* From, const char* To, bool NoReplace) {
    if (!NoReplace) {
        return ::rename(From, To);
    }
    if (::link(From, To) != 0) {
        return -1;
    }
    ::unlink(From);
    return 0;
}

}  // namespace quorvex::posix
