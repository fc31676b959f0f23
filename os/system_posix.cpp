/*
 * Implements the real calls behind SystemCalls, most of them wrapped in RetryOnSignal, together
 * with helpers that reach the system only through System(), so that a test's replacement sees
 * every call the helpers make. RenameWithoutReplacing, WriteAll, ReadFull and LinkText loop over
 * those calls or fall back from one to another. They report failure as -1 with errno set, or, for
 * WriteAll, as the errno value itself.
 */
#include "os/system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

#include <cerrno>
#include <cstdio>

namespace quorvex::posix {

namespace {

// The one retry after a signal: Call again while it fails with EINTR.
template <typename Call>
auto RetryOnSignal(Call Attempt) {
    auto Result = Attempt();
    // The loop ends on success or on any error other than EINTR. errno is read only when Result is
    // negative, so a leftover EINTR after a success is ignored.
    while (Result < 0 && errno == EINTR) {
        Result = Attempt();
    }
    return Result;
}

}  // namespace

int SystemCalls::OpenAt(int Folder, const char* Path, int Flags, mode_t Mode) {
    return RetryOnSignal([&] { return ::openat(Folder, Path, Flags, Mode); });
}

// A close that a signal interrupts has released the descriptor on Linux: never retried.
int SystemCalls::Close(int Descriptor) {
    return ::close(Descriptor);
}

int SystemCalls::FStat(int Descriptor, struct stat* Status) {
    return RetryOnSignal([&] { return ::fstat(Descriptor, Status); });
}

int SystemCalls::LStat(const char* Path, struct stat* Status) {
    return RetryOnSignal([&] { return ::lstat(Path, Status); });
}

int SystemCalls::Stat(const char* Path, struct stat* Status) {
    return RetryOnSignal([&] { return ::stat(Path, Status); });
}

ssize_t SystemCalls::ReadLink(const char* Path, char* Buffer, std::size_t Size) {
    return RetryOnSignal([&] { return ::readlink(Path, Buffer, Size); });
}

int SystemCalls::FChmod(int Descriptor, mode_t Mode) {
    return RetryOnSignal([&] { return ::fchmod(Descriptor, Mode); });
}

int SystemCalls::FChown(int Descriptor, uid_t Owner, gid_t Group) {
    return RetryOnSignal([&] { return ::fchown(Descriptor, Owner, Group); });
}

ssize_t SystemCalls::Read(int Descriptor, void* Buffer, std::size_t Size) {
    return RetryOnSignal([&] { return ::read(Descriptor, Buffer, Size); });
}

ssize_t SystemCalls::PRead(int Descriptor, void* Buffer, std::size_t Size, off_t Offset) {
    return RetryOnSignal([&] { return ::pread(Descriptor, Buffer, Size, Offset); });
}

ssize_t SystemCalls::Write(int Descriptor, const void* Bytes, std::size_t Size) {
    return RetryOnSignal([&] { return ::write(Descriptor, Bytes, Size); });
}

ssize_t SystemCalls::PWrite(int Descriptor, const void* Bytes, std::size_t Size, off_t Offset) {
    return RetryOnSignal([&] { return ::pwrite(Descriptor, Bytes, Size, Offset); });
}

int SystemCalls::FSync(int Descriptor) {
    return RetryOnSignal([&] { return ::fsync(Descriptor); });
}

int SystemCalls::FLock(int Descriptor, int Operation) {
    return RetryOnSignal([&] { return ::flock(Descriptor, Operation); });
}

int SystemCalls::RecordLock(int Descriptor, int Command, struct flock* Range) {
    return RetryOnSignal([&] { return ::fcntl(Descriptor, Command, Range); });
}

int SystemCalls::LinkAt(int FromFolder, const char* From, int ToFolder, const char* To, int Flags) {
    return RetryOnSignal([&] { return ::linkat(FromFolder, From, ToFolder, To, Flags); });
}

int SystemCalls::Unlink(const char* Path) {
    return RetryOnSignal([&] { return ::unlink(Path); });
}

int SystemCalls::Rename(const char* From, const char* To) {
    return RetryOnSignal([&] { return ::rename(From, To); });
}

int SystemCalls::StatusFlags(int Descriptor) {
    return RetryOnSignal([&] { return ::fcntl(Descriptor, F_GETFL); });
}

int SystemCalls::SetStatusFlags(int Descriptor, int Flags) {
    return RetryOnSignal([&] { return ::fcntl(Descriptor, F_SETFL, Flags); });
}

uid_t SystemCalls::EffectiveUser() {
    return ::geteuid();
}

int RenameWithoutReplacing(const char* From, const char* To) {
    if (System().RenameNoReplace(From, To) == 0) {
        return 0;
    }
    // Only the errors that mean this rename is unavailable fall back to linking: EINVAL, as the
    // stub in rename_posix.cpp gives, or ENOSYS and ENOTSUP where the kernel or file system lacks
    // the flag. EEXIST and every other error are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // linkat fails with EEXIST when To is taken, so the fallback keeps the rule that nothing is
    // replaced.
    if (System().LinkAt(AT_FDCWD, From, AT_FDCWD, To, 0) != 0) {
        return -1;
    }
    if (System().Unlink(From) != 0) {
        // Saved because the undoing Unlink may overwrite errno.
        const int Error = errno;
        System().Unlink(To);  // the file keeps the name it had; if this fails too, it has both
        errno = Error;
        return -1;
    }
    return 0;
}

int WriteAll(int Descriptor, std::span<const std::uint8_t> Bytes, std::int64_t Offset) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const std::span<const std::uint8_t> Rest = Bytes.subspan(Done);
        // A negative Offset writes at the file position. Otherwise pwrite aims past what is
        // already done: with Offset 100 and 40 bytes written, the rest goes to 140.
        const ssize_t Count =
            Offset < 0
                ? System().Write(Descriptor, Rest.data(), Rest.size())
                : System().PWrite(Descriptor, Rest.data(), Rest.size(),
                                  static_cast<off_t>(Offset + static_cast<std::int64_t>(Done)));
        if (Count < 0) {
            return errno;
        }
        // A count of zero would loop forever, and a count larger than requested would push Done
        // past the span, so both end as EIO.
        if (Count == 0 || static_cast<std::size_t>(Count) > Rest.size()) {
            return EIO;
        }
        Done += static_cast<std::size_t>(Count);
    }
    return 0;
}

ssize_t ReadFull(int Descriptor, std::span<std::uint8_t> Buffer) {
    std::size_t Done = 0;
    while (Done < Buffer.size()) {
        const ssize_t Count = System().Read(Descriptor, Buffer.data() + Done, Buffer.size() - Done);
        if (Count < 0) {
            return -1;
        }
        // End of file: Done may fall short of the buffer, and is 0 for an empty file.
        if (Count == 0) {
            break;
        }
        Done += static_cast<std::size_t>(Count);
    }
    return static_cast<ssize_t>(Done);
}

int SystemCalls::Duplicate(int Descriptor) {
    // The copy takes the lowest free number at or above 3, so it never lands on a standard
    // descriptor, and it has close-on-exec set.
    return RetryOnSignal([&] { return ::fcntl(Descriptor, F_DUPFD_CLOEXEC, 3); });
}

int SystemCalls::FolderNames(const char* Folder, std::vector<std::string>* Names) {
    // closedir runs on every return, including the error return.
    const std::unique_ptr<DIR, int (*)(DIR*)> Entries(::opendir(Folder), ::closedir);
    if (!Entries) {
        return -1;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so
    // errno is cleared first.
    errno = 0;
    while (const dirent* Entry = ::readdir(Entries.get())) {
        const std::string Name = Entry->d_name;
        if (Name != "." && Name != "..") {
            Names->push_back(Name);
        }
    }
    return errno == 0 ? 0 : -1;
}

// A text that fills the buffer may have been cut off: read again into a larger one.
int LinkText(const char* Path, std::string& Text) {
    for (std::size_t Size = 256;; Size *= 2) {
        Text.resize(Size);
        const ssize_t Count = System().ReadLink(Path, Text.data(), Size);
        if (Count < 0) {
            return -1;
        }
        // readlink does not report that it cut the text short, so a count equal to Size may be
        // incomplete. The buffer then doubles, 256, 512, 1024 and so on, until the text fits with
        // room to spare.
        if (static_cast<std::size_t>(Count) < Size) {
            Text.resize(static_cast<std::size_t>(Count));
            return 0;
        }
    }
}

}  // namespace quorvex::posix
