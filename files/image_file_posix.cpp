// Image files on POSIX systems. There are no share modes here, so two locks held for as long
// as the file is open keep other openers away: an flock and an open-file-description record
// lock over the whole file, so that programs which lock either way (flock, or lockf and
// fcntl) are kept out. Both are exclusive for a repair and shared for an inspection. Locks bind
// only the programs that ask for them, so a file about to be changed is looked at once more.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "files/file_identity_posix.h"
#include "files/file_lock_posix.h"
#include "files/held_image.h"
#include "files/image_file.h"
#include "os/image_memory.h"
#include "os/io_posix.h"
#include "os/pseudo_file_posix.h"
#include "os/system_posix.h"
#include "os/temporary_names_posix.h"
#include "text/path_separators.h"

namespace quorvex {

namespace {

using posix::System;
using posix::SystemText;

class PosixImageFile : public ImageStream {
  public:
    PosixImageFile(int Descriptor, const struct stat& Opened, std::string Path, bool Writing)
        : Descriptor_(Descriptor),
          Path_(std::move(Path)),
          Opened_(Opened),
          Stamped_(Opened.st_ctim),
          Writing_(Writing) {}
    // A signal that came while the file was being changed acts now, with every write flushed.
    ~PosixImageFile() override {
        System().Close(Descriptor_);
        if (Changing_) {
            posix::UnblockEndingSignals();
        }
    }
    PosixImageFile(const PosixImageFile&) = delete;
    PosixImageFile& operator=(const PosixImageFile&) = delete;

    // A file opened to be read is read as it was opened; one to be written is asked again, as
    // what is written must fit the file as it is.
    std::int64_t Size() override {
        if (!Writing_) {
            return static_cast<std::int64_t>(Opened_.st_size);
        }
        struct stat Status {};
        if (System().FStat(Descriptor_, &Status) != 0) {
            throw Exception(TrimSystemText(SystemText(errno)));
        }
        return static_cast<std::int64_t>(Status.st_size);
    }

    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        const ssize_t Count = System().PRead(Descriptor_, Buffer.data(), Buffer.size(), Offset);
        return Count < 0 ? 0 : static_cast<std::size_t>(Count);
    }

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        BeginChange();
        const ssize_t Count = System().PWrite(Descriptor_, Bytes.data(), Bytes.size(), Offset);
        if (Count < 0) {
            throw StreamWriteError(SystemText(errno));
        }
        NoteOwnWrite();
        return static_cast<std::size_t>(Count);
    }

    void Flush() override {
        if (System().FSync(Descriptor_) != 0) {
            throw StreamWriteError(SystemText(errno));
        }
    }

    // From here until the file is closed, SIGINT, SIGTERM and SIGHUP wait, so that an
    // interrupted run leaves the file as it was or with all of its changes. The file is
    // written only as it was read (locks bind only those who ask for them).
    void BeginChange() override {
        if (Changing_) {
            return;
        }
        posix::BlockEndingSignals();
        Changing_ = true;
        RequireAsRead();
    }

    // The bytes are read again: within one tick of a coarse clock another program's write
    // leaves the change time as it was.
    void RequireRegionAsRead(std::int64_t Offset, std::span<const std::uint8_t> Old) override {
        BeginChange();
        RequireAsRead();
        std::vector<std::uint8_t> Now(Old.size());
        for (std::size_t Done = 0; Done < Now.size();) {
            const ssize_t Count = System().PRead(Descriptor_, Now.data() + Done, Now.size() - Done,
                                                 Offset + static_cast<off_t>(Done));
            if (Count < 0) {
                throw StreamWriteError(SystemText(errno));
            }
            if (Count == 0) {
                throw Exception(FileChangedText);
            }
            Done += static_cast<std::size_t>(Count);
        }
        if (!std::equal(Now.begin(), Now.end(), Old.begin())) {
            throw Exception(FileChangedText);
        }
    }

    // The image buffer in the memory that suits the system: one huge page on Linux.
    ImageMemory AllocateImage(std::size_t Size) override {
        return ImageMemory(AllocateImageMemory(Size), {&ReleaseImageMemory, Size});
    }

  private:
    // The name leads to the file that was read, whose size is the one it had and whose change
    // time is the one it had then or after this run's last write. Otherwise another program
    // changed it, and sums would go into a file that nobody sees under the name (mv over it, rm
    // and a new file) or into bytes that they were not computed for (cp -p, tar --overwrite, a
    // write whose time touch -r put back, none of which leaves a size or a write time to tell).
    void RequireAsRead() {
        if (StampError_ != 0) {
            throw StreamWriteError(SystemText(StampError_));
        }
        struct stat Now {};
        if (System().FStat(Descriptor_, &Now) != 0) {
            throw StreamWriteError(SystemText(errno));
        }
        struct stat Named {};
        const bool AtName = System().Stat(Path_.c_str(), &Named) == 0;
        if (!AtName && errno != ENOENT && errno != ENOTDIR) {
            throw StreamWriteError(SystemText(errno));
        }
        if (!AtName || IdentityOf(Named) != IdentityOf(Opened_) || Now.st_size != Opened_.st_size ||
            Now.st_ctim.tv_sec != Stamped_.tv_sec || Now.st_ctim.tv_nsec != Stamped_.tv_nsec) {
            throw Exception(FileChangedText);
        }
    }

    // This run's own write gave the file a new change time. When it cannot be looked at, the
    // next look fails with the system's reason.
    void NoteOwnWrite() {
        struct stat Now {};
        if (System().FStat(Descriptor_, &Now) != 0) {
            StampError_ = errno;
            return;
        }
        Stamped_ = Now.st_ctim;
    }

    int Descriptor_;
    std::string Path_;
    struct stat Opened_;       // the file as it was opened, before it was read
    struct timespec Stamped_;  // its change time at the read or after this run's last write
    int StampError_ = 0;
    bool Writing_;
    bool Changing_ = false;
};

// A descriptor that is closed on every path out.
class OpenDescriptor {
  public:
    explicit OpenDescriptor(int Descriptor) : Descriptor_(Descriptor) {}
    ~OpenDescriptor() {
        if (Descriptor_ >= 0) {
            System().Close(Descriptor_);
        }
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    int Get() const { return Descriptor_; }
    int Release() { return std::exchange(Descriptor_, -1); }

  private:
    int Descriptor_;
};

// The failure of an open: one for want of descriptors or memory is the run's, not the file's.
[[noreturn]] void RefuseOpen(const std::string& Path, int Error) {
    if (Error == EMFILE || Error == ENFILE || Error == ENOMEM) {
        throw ResourceShortageError(Path, SystemText(Error));
    }
    throw FileOpenError(Path, SystemText(Error));
}

// O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for regular files.
int OpenExisting(const std::string& Path, bool Writing) {
    const int Flags = (Writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int Descriptor =
        posix::AboveStandardDescriptors(System().OpenAt(AT_FDCWD, Path.c_str(), Flags, 0));
    if (Descriptor < 0) {
        RefuseOpen(Path, errno);
    }
    return Descriptor;
}

struct stat StatusOf(int Descriptor, const std::string& Path) {
    struct stat Status {};
    if (System().FStat(Descriptor, &Status) != 0) {
        throw FileOpenError(Path, SystemText(errno));
    }
    return Status;
}

void RequireRegular(const struct stat& Status, const std::string& Path) {
    if (S_ISDIR(Status.st_mode)) {
        throw FileOpenError(Path, SystemText(EISDIR));
    }
    if (!S_ISREG(Status.st_mode)) {
        throw FileOpenError(Path, NotRegularText);
    }
}

// Reads Descriptor to its end, StreamedReadLimit bytes at most, waiting for a writer.
std::unique_ptr<ImageStream> ReadToEnd(int Descriptor, const std::string& Path) {
    const int Flags = System().StatusFlags(Descriptor);
    if (Flags >= 0 && (Flags & O_NONBLOCK) != 0) {
        System().SetStatusFlags(Descriptor, Flags & ~O_NONBLOCK);
    }
    std::vector<std::uint8_t> Bytes(StreamedReadLimit);
    const ssize_t Count = posix::ReadFull(Descriptor, Bytes);
    if (Count < 0) {
        throw FileOpenError(Path, SystemText(errno));
    }
    const bool Cut = static_cast<std::size_t>(Count) == Bytes.size();
    Bytes.resize(static_cast<std::size_t>(Count));
    return std::make_unique<ReadInput>(std::move(Bytes), Cut);
}

// The image file on File, once it proved to be a regular file that may be opened so.
std::unique_ptr<ImageStream> AdoptImageFile(OpenDescriptor& File, const struct stat& Status,
                                            const std::string& Path, bool Writing) {
    RequireRegular(Status, Path);
    if (posix::IsPseudoFile(File.Get())) {
        throw FileOpenError(Path, NotRegularText);  // /proc, /sys: their size says nothing
    }
    // Root may open any file for writing; a file whose mode grants nobody write permission is
    // still not repaired, as the read-only attribute stops every user on other systems.
    if (Writing && !ModeGrantsWrite(Status.st_mode)) {
        throw FileOpenError(Path, SystemText(EACCES));
    }
    if (const int Error = LockWholeFile(File.Get(), Writing); Error != 0) {
        throw FileOpenError(Path, IsLockClash(Error) ? InUseText : SystemText(Error));
    }
    return std::make_unique<PosixImageFile>(File.Release(), Status, Path, Writing);
}

}  // namespace

std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode) {
    const bool Writing = Mode == OpenMode::ReadWrite;
    OpenDescriptor File(OpenExisting(Path, Writing));
    return AdoptImageFile(File, StatusOf(File.Get(), Path), Path, Writing);
}

std::unique_ptr<ImageStream> OpenImageToInspect(const std::string& Path) {
    OpenDescriptor File(OpenExisting(Path, false));
    const struct stat Status = StatusOf(File.Get(), Path);
    if (S_ISREG(Status.st_mode) || S_ISDIR(Status.st_mode)) {
        return HoldForInspection(*AdoptImageFile(File, Status, Path, false));
    }
    if (S_ISFIFO(Status.st_mode)) {
        // Opened without waiting, a FIFO reads as ended until a writer comes: as a reader that
        // waits for one, it gives what the writer sends.
        OpenDescriptor Waiting(posix::AboveStandardDescriptors(
            System().OpenAt(AT_FDCWD, Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0)));
        if (Waiting.Get() < 0) {
            RefuseOpen(Path, errno);
        }
        return ReadToEnd(Waiting.Get(), Path);
    }
    return ReadToEnd(File.Get(), Path);
}

std::unique_ptr<ImageStream> ReadStandardInput() {
    return ReadToEnd(STDIN_FILENO, "-");
}

std::optional<FileIdentity> IdentifyFile(const std::string& Path) {
    struct stat Status {};
    if (System().Stat(Path.c_str(), &Status) != 0) {
        return std::nullopt;
    }
    return IdentityOf(Status);
}

std::optional<FileIdentity> IdentifyName(const std::string& Path) {
    struct stat Status {};
    if (System().LStat(Path.c_str(), &Status) != 0) {
        return std::nullopt;
    }
    return IdentityOf(Status);
}

std::string FileNameOnly(const std::string& Path) {
    return std::string(FileNamePart(Path, PosixSeparators));
}

}  // namespace quorvex
