// The system calls that the file modules make, behind one interface that a test can replace to
// make any of them fail or come up short. Each call returns what the system call returns (-1
// with errno set on failure); the real ones are retried once they are interrupted by a signal,
// here and nowhere else. Knows nothing of the rest of the program.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "os/replaceable_calls.h"

namespace quorvex::posix {

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;
    // open(2) relative to a folder (AT_FDCWD for the current one).
    virtual int OpenAt(int Folder, const char* Path, int Flags, mode_t Mode);
    virtual int Close(int Descriptor);
    virtual int FStat(int Descriptor, struct stat* Status);
    virtual int LStat(const char* Path, struct stat* Status);
    // stat(2): the file that Path leads to, links followed.
    virtual int Stat(const char* Path, struct stat* Status);
    // readlink(2): the text of the link at Path, not ended by a NUL.
    virtual ssize_t ReadLink(const char* Path, char* Buffer, std::size_t Size);
    // fchmod(2) and fchown(2): a new file takes the mode and owner of the one it replaces.
    virtual int FChmod(int Descriptor, mode_t Mode);
    virtual int FChown(int Descriptor, uid_t Owner, gid_t Group);
    virtual ssize_t Read(int Descriptor, void* Buffer, std::size_t Size);
    virtual ssize_t PRead(int Descriptor, void* Buffer, std::size_t Size, off_t Offset);
    virtual ssize_t Write(int Descriptor, const void* Bytes, std::size_t Size);
    virtual ssize_t PWrite(int Descriptor, const void* Bytes, std::size_t Size, off_t Offset);
    // fsync(2), of a file or of a folder.
    virtual int FSync(int Descriptor);
    // flock(2), and fcntl(2) with a struct flock (F_OFD_SETLK, F_OFD_GETLK, ...).
    virtual int FLock(int Descriptor, int Operation);
    virtual int RecordLock(int Descriptor, int Command, struct flock* Range);
    // linkat(2); the moment a link or rename gives a file its final name.
    virtual int LinkAt(int FromFolder, const char* From, int ToFolder, const char* To, int Flags);
    // rename(2).
    virtual int Rename(const char* From, const char* To);
    // A rename that fails with EEXIST when To is taken: renameat2(2) with RENAME_NOREPLACE on
    // Linux; EINVAL where the system or the file system has none (RenameWithoutReplacing links
    // then).
    virtual int RenameNoReplace(const char* From, const char* To);
    virtual int Unlink(const char* Path);
    // fcntl(2) F_GETFL and F_SETFL: a descriptor's status flags, such as O_NONBLOCK.
    virtual int StatusFlags(int Descriptor);
    virtual int SetStatusFlags(int Descriptor, int Flags);
    // geteuid(2).
    virtual uid_t EffectiveUser();
    // fcntl(2) F_DUPFD_CLOEXEC above the standard descriptors: a second descriptor of one open
    // file, which keeps its flock when the first is closed.
    virtual int Duplicate(int Descriptor);
    // The names in Folder (opendir(3) and readdir(3)), without "." and "..": 0, or -1 with errno.
    virtual int FolderNames(const char* Folder, std::vector<std::string>* Names);
};

// The calls in use: the system's own unless a test has put others in their place.
inline SystemCalls& System() {
    return ReplaceableCalls<SystemCalls>::InUse();
}

// Puts a test's calls in place of the system's own for as long as it lives.
using ScopedSystemCalls = ReplaceableCalls<SystemCalls>::Scoped;

// Gives From the name To unless To is taken (EEXIST), and From's name goes: RenameNoReplace, or
// where it has none a second link and the removal of the first. When that removal fails, the
// link is taken back, so that no file is left with two names: 0, or -1 with errno.
int RenameWithoutReplacing(const char* From, const char* To);

// Writes all of Bytes to Descriptor (at Offset when it is not negative), continuing after short
// writes: 0, or the errno of the failure (EIO for a write that took nothing).
int WriteAll(int Descriptor, std::span<const std::uint8_t> Bytes, std::int64_t Offset = -1);

// Reads from Descriptor until Buffer is full or the file ends: the bytes read, or -1 with errno.
ssize_t ReadFull(int Descriptor, std::span<std::uint8_t> Buffer);

// The whole text of the link at Path into Text: 0, or -1 with errno (EINVAL: no link).
int LinkText(const char* Path, std::string& Text);

}  // namespace quorvex::posix
