// Linux's record locks of an open file description.
#include <fcntl.h>

#include "os/record_lock_posix.h"

namespace quorvex::posix {

int RecordLockCommand() {
    return F_OFD_SETLK;
}

}  // namespace quorvex::posix
