// /proc and /sys on Linux, told by their file systems' magic numbers.
#include <linux/magic.h>
#include <sys/vfs.h>

#include "os/pseudo_file_posix.h"

namespace quorvex::posix {

bool IsPseudoFile(int Descriptor) {
    struct statfs System {};
    if (::fstatfs(Descriptor, &System) != 0) {
        return false;  // what the file system is cannot be told: its reads say the rest
    }
    return System.f_type == PROC_SUPER_MAGIC || System.f_type == SYSFS_MAGIC;
}

}  // namespace quorvex::posix
