// Image files on POSIX systems. There are no share modes here, so two locks held for as long
// as the file is open keep other openers away: an flock and an open-file-description record
// lock over the whole file, so that programs which lock either way (flock, or lockf and
// fcntl) are kept out. Both are exclusive for a repair and shared for an inspection.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/errors.h"
#include "engine/image_file.h"
#include "engine/write_posix.h"
#include "os/io_posix.h"

namespace quorvex {

namespace {

using posix::InUseText;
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
            throw Exception(TrimSystemText(SystemText(errno)));
        }
        return static_cast<std::int64_t>(Status.st_size);
    }

    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        ssize_t Count = 0;
        do {
            Count = ::pread(Descriptor_, Buffer.data(), Buffer.size(), Offset);
        } while (Count < 0 && errno == EINTR);
        return Count < 0 ? 0 : static_cast<std::size_t>(Count);
    }

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        return posix::WrittenCount(posix::WriteSomeAt(Descriptor_, Offset, Bytes));
    }

    void Flush() override { posix::Sync(Descriptor_); }

  private:
    int Descriptor_;
};

[[noreturn]] void FailOpen(const std::string& Path, const std::string& Reason,
                           int Descriptor = -1) {
    if (Descriptor >= 0) {
        ::close(Descriptor);
    }
    throw FileOpenError(Path, Reason);
}

bool IsLockClash(int Error) {
    return Error == EWOULDBLOCK || Error == EAGAIN || Error == EACCES;
}

// Takes both locks without waiting; returns 0 or the errno of the one that failed.
int LockWholeFile(int Descriptor, bool Writing) {
    if (::flock(Descriptor, (Writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        return errno;
    }
    struct flock Range {};
    Range.l_type = Writing ? F_WRLCK : F_RDLCK;
    Range.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however it grows
    if (::fcntl(Descriptor, F_OFD_SETLK, &Range) != 0) {
        return errno;
    }
    return 0;
}

}  // namespace

std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode) {
    const bool Writing = Mode == OpenMode::ReadWrite;
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for regular files.
    const int Flags = (Writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int Descriptor = posix::AboveStandardDescriptors(::open(Path.c_str(), Flags));
    if (Descriptor < 0) {
        FailOpen(Path, SystemText(errno));
    }
    struct stat Status {};
    if (::fstat(Descriptor, &Status) != 0) {
        FailOpen(Path, SystemText(errno), Descriptor);
    }
    if (S_ISDIR(Status.st_mode)) {
        FailOpen(Path, SystemText(EISDIR), Descriptor);
    }
    // Root may open any file for writing; a file whose mode grants nobody write permission is
    // still not repaired, as the read-only attribute stops every user on other systems.
    if (Writing && (Status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        FailOpen(Path, SystemText(EACCES), Descriptor);
    }
    if (const int Error = LockWholeFile(Descriptor, Writing); Error != 0) {
        FailOpen(Path, IsLockClash(Error) ? InUseText : SystemText(Error), Descriptor);
    }
    return std::make_unique<PosixImageFile>(Descriptor);
}

std::string FileNameOnly(const std::string& Path) {
    const auto Separator = Path.find_last_of('/');
    return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

}  // namespace quorvex
