// /proc and /sys on Linux, told by their file systems' magic numbers.
#include <linux/magic.h>
#include <sys/vfs.h>

#include "os/pseudo_file_posix.h"

namespace quorvex::posix {

namespace {

bool IsPseudo(const struct statfs& System) {
    return System.f_type == PROC_SUPER_MAGIC || System.f_type == SYSFS_MAGIC;
}

}  // namespace

// What the file system is when it cannot be told: its reads say the rest.
bool IsPseudoFile(int Descriptor) {
    struct statfs System {};
    return ::fstatfs(Descriptor, &System) == 0 && IsPseudo(System);
}

bool IsOnPseudoFileSystem(const char* Path) {
    struct statfs System {};
    return ::statfs(Path, &System) == 0 && IsPseudo(System);
}

}  // namespace quorvex::posix
