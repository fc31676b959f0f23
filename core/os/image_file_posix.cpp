// Image files on POSIX systems. There are no share modes here, so an flock held for as long
// as the file is open keeps other openers (which lock as well) away: exclusive for a repair,
// shared for an inspection.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"
#include "core/image_file.h"
#include "core/os/io_posix.h"

namespace quorvex {

namespace {

using posix::SystemText;

class PosixImageFile : public ImageStream {
  public:
    explicit PosixImageFile(int Descriptor) : Descriptor_(Descriptor) {}
    ~PosixImageFile() override { ::close(Descriptor_); }
    PosixImageFile(const PosixImageFile&) = delete;
    PosixImageFile& operator=(const PosixImageFile&) = delete;

    std::int64_t Size() override {
        struct stat Status {};
        if (::fstat(Descriptor_, &Status) != 0) {
            throw Exception(SystemText(errno));
        }
        return static_cast<std::int64_t>(Status.st_size);
    }

    std::size_t Read(std::span<std::uint8_t> Buffer) override {
        ssize_t Count = 0;
        do {
            Count = ::read(Descriptor_, Buffer.data(), Buffer.size());
        } while (Count < 0 && errno == EINTR);
        return Count < 0 ? 0 : static_cast<std::size_t>(Count);
    }

    void SeekToStart() override { ::lseek(Descriptor_, 0, SEEK_SET); }

    std::size_t Write(std::span<const std::uint8_t> Bytes) override {
        return posix::WriteSome(Descriptor_, Bytes);
    }

    void Flush() override {
        if (::fsync(Descriptor_) != 0) {
            throw StreamWriteError(SystemText(errno));
        }
    }

  private:
    int Descriptor_;
};

[[noreturn]] void FailOpen(const std::string& Path, int Error, int Descriptor = -1) {
    if (Descriptor >= 0) {
        ::close(Descriptor);
    }
    throw FileOpenError(Path, SystemText(Error));
}

}  // namespace

std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode) {
    const bool Writing = Mode == OpenMode::ReadWrite;
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for regular files.
    const int Flags = (Writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int Descriptor = ::open(Path.c_str(), Flags);
    if (Descriptor < 0) {
        FailOpen(Path, errno);
    }
    struct stat Status {};
    if (::fstat(Descriptor, &Status) != 0) {
        FailOpen(Path, errno, Descriptor);
    }
    if (S_ISDIR(Status.st_mode)) {
        FailOpen(Path, EISDIR, Descriptor);
    }
    if (::flock(Descriptor, (Writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        FailOpen(Path, errno, Descriptor);
    }
    return std::make_unique<PosixImageFile>(Descriptor);
}

std::string FileNameOnly(const std::string& Path) {
    const auto Separator = Path.find_last_of('/');
    return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

}  // namespace quorvex
