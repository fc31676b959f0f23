// System calls for a test to make fail, come up short or let something happen first: each call
// is logged by its name and the path or kind of file it concerns, and Fault may answer it with
// an errno instead of the system.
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
    std::string Name;  // "open", "write", "pwrite", "fsync", "link", "rename", "unlink", ...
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
        return Pass({"fsync", S_ISDIR(Status.st_mode) ? "folder" : "file"})
                   ? SystemCalls::FSync(Descriptor)
                   : -1;
    }
    int LinkAt(int FromFolder, const char* From, int ToFolder, const char* To, int Flags) override {
        return Pass({"link", To}) ? SystemCalls::LinkAt(FromFolder, From, ToFolder, To, Flags) : -1;
    }
    int Rename(const char* From, const char* To, bool NoReplace) override {
        return Pass({"rename", To}) ? SystemCalls::Rename(From, To, NoReplace) : -1;
    }
    int Unlink(const char* Path) override {
        return Pass({"unlink", Path}) ? SystemCalls::Unlink(Path) : -1;
    }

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
