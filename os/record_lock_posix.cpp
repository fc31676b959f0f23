// The record locks of POSIX, which belong to the process.
#include <fcntl.h>

#include "os/record_lock_posix.h"

namespace quorvex::posix {

int RecordLockCommand() {
    return F_SETLK;
}

}  // namespace quorvex::posix
