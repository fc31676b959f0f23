// New files on POSIX file systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/new_file.h"
#include "engine/write_posix.h"
#include "os/io_posix.h"

namespace quorvex {

namespace {

using posix::SystemText;

// A new file with a name of its own beside Target, created exclusively (never through a link)
// and removed again unless released after it took Target's place. A failed close of a written
// file is a write error.
class TemporaryFile : public ByteSink {
  public:
    explicit TemporaryFile(const std::string& Target) : Path_(Target + ".XXXXXX") {
        Descriptor_ = posix::AboveStandardDescriptors(::mkostemp(Path_.data(), O_CLOEXEC));
        if (Descriptor_ < 0) {
            throw FileCreateError(Target, SystemText(errno));
        }
        // mkostemp creates the file for its owner alone; a new file gets the usual mode.
        const mode_t Mask = ::umask(0);
        ::umask(Mask);
        if (::fchmod(Descriptor_, 0666 & ~Mask) != 0) {
            const int Error = errno;
            Discard();
            throw FileCreateError(Target, SystemText(Error));
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() override { Discard(); }

    const std::string& Path() const { return Path_; }

    std::size_t Write(std::span<const std::uint8_t> Bytes) override {
        return posix::WrittenCount(posix::WriteSome(Descriptor_, Bytes));
    }

    void Flush() { posix::Sync(Descriptor_); }

    void Close() {
        const int Descriptor = std::exchange(Descriptor_, -1);
        if (::close(Descriptor) != 0) {
            throw StreamWriteError(SystemText(errno));
        }
    }

    // The file has taken its final name: nothing to remove any more.
    void Release() { Path_.clear(); }

  private:
    void Discard() {
        if (Descriptor_ >= 0) {
            ::close(std::exchange(Descriptor_, -1));
        }
        if (!Path_.empty()) {
            ::unlink(Path_.c_str());
        }
    }

    std::string Path_;
    int Descriptor_ = -1;
};

// A FIFO, a device or a folder in the file's place is not a file to be replaced, and neither
// is a file that another program holds locked. A link is replaced, never followed. With Keep,
// anything there at all stays.
void RefuseUnreplaceable(const std::string& Path, ExistingFile IfExists) {
    struct stat Status {};
    if (::lstat(Path.c_str(), &Status) != 0) {
        return;  // nothing there yet, or nothing that rename would not report itself
    }
    if (IfExists == ExistingFile::Keep) {
        throw FileCreateError(Path, SystemText(EEXIST));
    }
    if (S_ISLNK(Status.st_mode)) {
        return;
    }
    if (S_ISDIR(Status.st_mode)) {
        throw FileCreateError(Path, SystemText(EISDIR));
    }
    if (!S_ISREG(Status.st_mode)) {
        throw FileCreateError(Path, "Not a regular file");
    }
    const int Existing =
        ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Existing < 0) {
        return;
    }
    const bool Held = ::flock(Existing, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(Existing);
    if (Held) {
        throw FileCreateError(Path, posix::InUseText);
    }
}

std::string FolderOf(const std::string& Path) {
    const std::size_t Separator = Path.find_last_of('/');
    if (Separator == std::string::npos) {
        return ".";
    }
    return Separator == 0 ? "/" : Path.substr(0, Separator);
}

// The rename itself reaches stable storage with the folder's entry.
void SyncFolder(const std::string& Folder) {
    const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Descriptor < 0) {
        throw StreamWriteError(SystemText(errno));
    }
    const bool Synced = ::fsync(Descriptor) == 0;
    const int Error = errno;
    ::close(Descriptor);
    if (!Synced) {
        throw StreamWriteError(SystemText(Error));
    }
}

// Gives Temporary the name Path unless something has that name already.
void MoveIntoFreeName(TemporaryFile& Temporary, const std::string& Path) {
    if (const int Error = posix::RenameNoReplace(Temporary.Path(), Path); Error != 0) {
        throw FileCreateError(Path, SystemText(Error));
    }
    Temporary.Release();
}

}  // namespace

bool NameIsTaken(const std::string& Path) {
    struct stat Status {};
    return ::lstat(Path.c_str(), &Status) == 0;
}

void WriteNewFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                  ExistingFile IfExists) {
    // Nothing is opened at Path itself, so a link, a FIFO or a device there is never written
    // through, and a failed write leaves an existing file whole.
    const std::string Folder = FolderOf(Path);
    RefuseUnreplaceable(Path, IfExists);
    TemporaryFile Temporary(Path);
    WriteBuffer(Temporary, Bytes);
    Temporary.Flush();
    Temporary.Close();
    if (IfExists == ExistingFile::Keep) {
        MoveIntoFreeName(Temporary, Path);
    } else if (::rename(Temporary.Path().c_str(), Path.c_str()) == 0) {
        Temporary.Release();
    } else {
        throw FileCreateError(Path, SystemText(errno));
    }
    SyncFolder(Folder);
}

}  // namespace quorvex
