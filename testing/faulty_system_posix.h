// System calls for a test to make fail, come up short or let something happen first: each call
// is logged by its name and the path or kind of file it concerns, and Fault may answer it with
// an errno instead of the system. Every call of the seam can be made to fail.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "os/system_posix.h"

namespace quorvex::test {

struct SystemCall {
    // "open", "close", "fstat", "lstat", "stat", "readlink", "read", "pread", "write",
    // "pwrite", "fsync", "fchmod", "fchown", "flock", "lock", "link", "rename", "unlink", "dup",
    // "list", "getfl", "setfl"
    std::string Name;
    std::string Path;  // the path it names; for fsync "file" or "folder"
    int Flags = 0;     // the open's flags
};

class FaultySystemCalls : public posix::SystemCalls {
  public:
    FaultySystemCalls() : Installed_(*this) {}

    // Returns 0 to let the call go to the system, or the errno it fails with.
    std::function<int(const SystemCall&)> Fault = [](const SystemCall&) { return 0; };
    // The most that one write or pwrite takes; 0 makes every write take nothing.
    std::size_t WriteLimit = std::numeric_limits<std::size_t>::max();
    // Whether the rename that refuses to replace is missing, as on file systems without it.
    bool WithoutRenameNoReplace = false;
    // Whether a flush that passes waits for the disk: a test that cuts no power and makes
    // thousands of runs need not.
    bool FlushesReachTheDisk = true;
    std::vector<SystemCall> Log;

    // Whether the calls named First and Then were both made, First before Then.
    bool Before(const std::string& First, const std::string& Then) const {
        std::size_t FirstAt = Log.size(), ThenAt = Log.size();
        for (std::size_t I = 0; I < Log.size(); ++I) {
            const std::string Name = Log[I].Name + " " + Log[I].Path;
            FirstAt = FirstAt == Log.size() && Name == First ? I : FirstAt;
            ThenAt = Name == Then ? I : ThenAt;
        }
        return FirstAt < ThenAt && ThenAt < Log.size();
    }

    int OpenAt(int Folder, const char* Path, int Flags, mode_t Mode) override {
        return Pass({"open", Path, Flags}) ? SystemCalls::OpenAt(Folder, Path, Flags, Mode) : -1;
    }
    int Close(int Descriptor) override {
        // The descriptor goes even when the close reports a failure, as on Linux.
        const int Result = SystemCalls::Close(Descriptor);
        return Pass({"close", {}}) ? Result : -1;
    }
    int FStat(int Descriptor, struct stat* Status) override {
        return Pass({"fstat", {}}) ? SystemCalls::FStat(Descriptor, Status) : -1;
    }
    int LStat(const char* Path, struct stat* Status) override {
        return Pass({"lstat", Path}) ? SystemCalls::LStat(Path, Status) : -1;
    }
    int Stat(const char* Path, struct stat* Status) override {
        return Pass({"stat", Path}) ? SystemCalls::Stat(Path, Status) : -1;
    }
    ssize_t ReadLink(const char* Path, char* Buffer, std::size_t Size) override {
        return Pass({"readlink", Path}) ? SystemCalls::ReadLink(Path, Buffer, Size) : -1;
    }
    int FChmod(int Descriptor, mode_t Mode) override {
        return Pass({"fchmod", {}}) ? SystemCalls::FChmod(Descriptor, Mode) : -1;
    }
    int FChown(int Descriptor, uid_t Owner, gid_t Group) override {
        return Pass({"fchown", {}}) ? SystemCalls::FChown(Descriptor, Owner, Group) : -1;
    }
    ssize_t Read(int Descriptor, void* Buffer, std::size_t Size) override {
        return Pass({"read", {}}) ? SystemCalls::Read(Descriptor, Buffer, Size) : -1;
    }
    ssize_t PRead(int Descriptor, void* Buffer, std::size_t Size, off_t Offset) override {
        return Pass({"pread", {}}) ? SystemCalls::PRead(Descriptor, Buffer, Size, Offset) : -1;
    }
    ssize_t Write(int Descriptor, const void* Bytes, std::size_t Size) override {
        return Pass({"write", {}}) ? SystemCalls::Write(Descriptor, Bytes, Capped(Size)) : -1;
    }
    ssize_t PWrite(int Descriptor, const void* Bytes, std::size_t Size, off_t Offset) override {
        return Pass({"pwrite", {}}) ? SystemCalls::PWrite(Descriptor, Bytes, Capped(Size), Offset)
                                    : -1;
    }
    int FSync(int Descriptor) override {
        struct stat Status {};
        ::fstat(Descriptor, &Status);
        if (!Pass({"fsync", S_ISDIR(Status.st_mode) ? "folder" : "file"})) {
            return -1;
        }
        return FlushesReachTheDisk ? SystemCalls::FSync(Descriptor) : 0;
    }
    int FLock(int Descriptor, int Operation) override {
        return Pass({"flock", {}}) ? SystemCalls::FLock(Descriptor, Operation) : -1;
    }
    int RecordLock(int Descriptor, int Command, struct flock* Range) override {
        return Pass({"lock", {}}) ? SystemCalls::RecordLock(Descriptor, Command, Range) : -1;
    }
    int LinkAt(int FromFolder, const char* From, int ToFolder, const char* To, int Flags) override {
        return Pass({"link", To}) ? SystemCalls::LinkAt(FromFolder, From, ToFolder, To, Flags) : -1;
    }
    int Rename(const char* From, const char* To) override {
        return Pass({"rename", To}) ? SystemCalls::Rename(From, To) : -1;
    }
    int RenameNoReplace(const char* From, const char* To) override {
        if (WithoutRenameNoReplace) {
            errno = EINVAL;
            return -1;
        }
        return Pass({"rename", To}) ? SystemCalls::RenameNoReplace(From, To) : -1;
    }
    int Unlink(const char* Path) override {
        return Pass({"unlink", Path}) ? SystemCalls::Unlink(Path) : -1;
    }
    int Duplicate(int Descriptor) override {
        return Pass({"dup", {}}) ? SystemCalls::Duplicate(Descriptor) : -1;
    }
    int FolderNames(const char* Folder, std::vector<std::string>* Names) override {
        return Pass({"list", Folder}) ? SystemCalls::FolderNames(Folder, Names) : -1;
    }
    int StatusFlags(int Descriptor) override {
        return Pass({"getfl", {}}) ? SystemCalls::StatusFlags(Descriptor) : -1;
    }
    int SetStatusFlags(int Descriptor, int Flags) override {
        return Pass({"setfl", {}}) ? SystemCalls::SetStatusFlags(Descriptor, Flags) : -1;
    }
    uid_t EffectiveUser() override { return SystemCalls::EffectiveUser(); }

  private:
    bool Pass(const SystemCall& Call) {
        Log.push_back(Call);
        if (const int Error = Fault(Call); Error != 0) {
            errno = Error;
            return false;
        }
        return true;
    }
    std::size_t Capped(std::size_t Size) const { return Size < WriteLimit ? Size : WriteLimit; }

    posix::ScopedSystemCalls Installed_;
};

// Whether an open made a file without a name (O_TMPFILE), where the system has such files.
inline bool OpensUnnamed(const SystemCall& Call) {
    return Call.Name == "open" && (Call.Flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace quorvex::test
