// A file's identity as POSIX states it: its device and inode.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "files/image_file.h"

namespace quorvex {

inline FileIdentity IdentityOf(const struct stat& Status) {
    return {static_cast<std::uint64_t>(Status.st_dev), static_cast<std::uint64_t>(Status.st_ino)};
}

}  // namespace quorvex
