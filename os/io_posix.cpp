#include "os/io_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvex::posix {

std::string SystemText(int ErrorNumber) {
    return std::strerror(ErrorNumber);
}

ssize_t WriteSome(int Descriptor, std::span<const std::uint8_t> Bytes) {
    ssize_t Count = 0;
    do {
        Count = ::write(Descriptor, Bytes.data(), Bytes.size());
    } while (Count < 0 && errno == EINTR);
    return Count;
}

ssize_t WriteSomeAt(int Descriptor, std::int64_t Offset, std::span<const std::uint8_t> Bytes) {
    ssize_t Count = 0;
    do {
        Count = ::pwrite(Descriptor, Bytes.data(), Bytes.size(), Offset);
    } while (Count < 0 && errno == EINTR);
    return Count;
}

int RenameByLink(const std::string& From, const std::string& To) {
    if (::link(From.c_str(), To.c_str()) != 0) {
        return errno;
    }
    ::unlink(From.c_str());
    return 0;
}

int AboveStandardDescriptors(int Descriptor) {
    if (Descriptor < 0 || Descriptor > STDERR_FILENO) {
        return Descriptor;
    }
    const int Moved = ::fcntl(Descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int Error = errno;
    ::close(Descriptor);
    errno = Error;
    return Moved;
}

}  // namespace quorvex::posix
