// How the engine's POSIX file modules report a failed write or flush: StreamWriteError with
// the system's text. The OS layer only returns what the system said.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "engine/errors.h"
#include "os/io_posix.h"

namespace quorvex::posix {

// The count of bytes that a write of the OS layer took; its failure as StreamWriteError.
inline std::size_t WrittenCount(ssize_t Count) {
    if (Count < 0) {
        throw StreamWriteError(SystemText(errno));
    }
    return static_cast<std::size_t>(Count);
}

// Puts what was written to Descriptor on the disk before the caller reports success.
inline void Sync(int Descriptor) {
    if (::fsync(Descriptor) != 0) {
        throw StreamWriteError(SystemText(errno));
    }
}

}  // namespace quorvex::posix
