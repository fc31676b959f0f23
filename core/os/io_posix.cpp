/*
 * Wraps POSIX write so callers get the count of bytes taken, or a StreamWriteError carrying
 * strerror's text.
 */
#include "core/os/io_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace quorvex::posix {

std::string SystemText(int ErrorNumber) {
    return std::strerror(ErrorNumber);
}

std::size_t WriteSome(int Descriptor, std::span<const std::uint8_t> Bytes) {
    ssize_t Count = 0;
    do {
        // A signal that arrives before any byte moves makes write fail with EINTR, so the write is
        // tried again rather than reported as an error.
        Count = ::write(Descriptor, Bytes.data(), Bytes.size());
    } while (Count < 0 && errno == EINTR);
    if (Count < 0) {
        throw StreamWriteError(SystemText(errno));
    }
    return static_cast<std::size_t>(Count);
}

}  // namespace quorvex::posix
