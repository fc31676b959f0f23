// The rename that refuses to replace, on Linux: renameat2's flag.
#include <fcntl.h>
#include <stdio.h>

#include "os/system_posix.h"

namespace quorvex::posix {

int SystemCalls::RenameNoReplace(const char* From, const char* To) {
    return ::renameat2(AT_FDCWD, From, AT_FDCWD, To, RENAME_NOREPLACE);
}

}  // namespace quorvex::posix
