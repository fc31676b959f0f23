// New files on POSIX file systems. Where the file system allows, a new file has no name at all
// until it is written whole (nothing is left behind even by SIGKILL); elsewhere it is written
// under a temporary name that an ending signal removes. A temporary name is never longer than
// the target's (sixteen bytes at least), so that any name the folder takes works. What SIGKILL
// leaves of a temporary name, the next write into that folder removes: the names are Quorvex's
// own (".quorvex-" and letters), and a temporary in use is held with an flock all its life.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "files/file_identity_posix.h"
#include "files/file_lock_posix.h"
#include "files/image_file.h"
#include "files/new_file.h"
#include "files/staged_file.h"
#include "os/io_posix.h"
#include "os/pseudo_file_posix.h"
#include "os/system_posix.h"
#include "os/temporary_names_posix.h"
#include "os/unnamed_file_posix.h"

namespace quorvex {

namespace {

using posix::System;
using posix::SystemText;

// The folder that holds Path, as a path to open: "." for a bare file name, "/" for the root.
std::string FolderPathOf(const std::string& Path) {
    const std::string Folder = FolderPart(Path);
    if (Folder.empty()) {
        return ".";
    }
    return Folder.size() == 1 ? Folder : Folder.substr(0, Folder.size() - 1);
}

constexpr std::string_view TemporaryPrefix = ".quorvex-";
constexpr std::size_t ShortestTemporary = 16;

// A hidden name beside Target, as long as Target's own name (sixteen bytes at least).
std::string TemporaryNameBeside(const std::string& Target) {
    static std::mt19937_64 Random{std::random_device{}()};
    const std::size_t Length = std::max(FileNameOnly(Target).size(), ShortestTemporary);
    std::string Name(TemporaryPrefix);
    while (Name.size() < Length) {
        Name.push_back(TemporaryLetters[Random() % TemporaryLetters.size()]);
    }
    return FolderPart(Target) + Name;
}

bool IsTemporaryName(std::string_view Name) {
    return Name.size() >= ShortestTemporary && Name.starts_with(TemporaryPrefix) &&
           Name.find_first_not_of(TemporaryLetters, TemporaryPrefix.size()) == std::string::npos;
}

// A second descriptor of the new file, with its flock: no other run takes the file for what a
// killed run left. -1 when the lock is held already (another run is removing the file) or the
// file system has no flock.
int HoldAsInUse(int Descriptor) {
    if (System().FLock(Descriptor, LOCK_EX | LOCK_NB) != 0) {
        return -1;
    }
    return System().Duplicate(Descriptor);
}

// Removes Name, a temporary in Folder, when it is this user's regular file and no run holds it:
// what a killed run left. Whatever stands in the way leaves it, as it is no file of this run's.
void RemoveIfLeftOver(const std::string& Folder, const std::string& Name) {
    const std::string Path = Folder + "/" + Name;
    struct stat Named {
    }, Opened{};
    if (System().LStat(Path.c_str(), &Named) != 0 || !S_ISREG(Named.st_mode) ||
        Named.st_uid != System().EffectiveUser()) {
        return;
    }
    const int Descriptor = System().OpenAt(
        AT_FDCWD, Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (Descriptor < 0) {
        return;
    }
    if (System().FLock(Descriptor, LOCK_EX | LOCK_NB) == 0 &&
        System().FStat(Descriptor, &Opened) == 0 && IdentityOf(Opened) == IdentityOf(Named)) {
        System().Unlink(Path.c_str());
    }
    System().Close(Descriptor);
}

// The file at a target that is replaced: open with its locks held, and what the new file keeps
// of it. Descriptor is -1 when there is nothing to hold: no file, or a link, which is replaced
// (its target untouched) and never followed.
struct ReplacedTarget {
    int Descriptor = -1;
    struct stat Status {};
};

// As many links as the system follows on one way.
constexpr int MostLinksOnAWay = 40;

// A link whose way to its target passes through /proc or /sys is no file to replace: there
// /proc/self/fd/1 (and /dev/stdout, /dev/fd/1 that lead to it) is whatever this program's
// standard output is, a regular file too. Nor is a link that ends on something else than a
// regular file (/dev/null, a folder). One that leads nowhere is replaced. Each link's text is
// read against the folder of the link when it is relative.
void RequireLinkToFile(const std::string& Path) {
    std::string Way = Path;
    for (int Links = 0; Links < MostLinksOnAWay; ++Links) {
        if (posix::IsOnPseudoFileSystem(FolderPathOf(Way).c_str())) {
            throw FileCreateError(Path, NotRegularText);
        }
        struct stat Step {};
        std::string Text;
        if (System().LStat(Way.c_str(), &Step) != 0 || !S_ISLNK(Step.st_mode) ||
            posix::LinkText(Way.c_str(), Text) != 0) {
            break;
        }
        Way = Text.starts_with('/') ? Text : FolderPart(Way) + Text;
    }
    struct stat Target {};
    if (System().Stat(Path.c_str(), &Target) == 0 && !S_ISREG(Target.st_mode)) {
        throw FileCreateError(Path, NotRegularText);
    }
}

// Refuses what must not be replaced.
ReplacedTarget OpenReplacedTarget(const std::string& Path, ExistingFile IfExists) {
    ReplacedTarget Replaced;
    if (System().LStat(Path.c_str(), &Replaced.Status) != 0) {
        return Replaced;  // nothing there yet, or nothing that the creation would not report itself
    }
    if (IfExists == ExistingFile::Keep) {
        throw FileCreateError(Path, SystemText(EEXIST));
    }
    if (S_ISLNK(Replaced.Status.st_mode)) {
        RequireLinkToFile(Path);
        return Replaced;
    }
    if (S_ISDIR(Replaced.Status.st_mode)) {
        throw FileCreateError(Path, SystemText(EISDIR));
    }
    if (!S_ISREG(Replaced.Status.st_mode)) {
        throw FileCreateError(Path, NotRegularText);
    }
    // The target is opened as a repair opens an image: for writing, with both locks.
    const int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int Descriptor =
        posix::AboveStandardDescriptors(System().OpenAt(AT_FDCWD, Path.c_str(), Flags, 0));
    if (Descriptor < 0) {
        throw FileCreateError(Path, SystemText(errno));
    }
    if (!ModeGrantsWrite(Replaced.Status.st_mode)) {
        System().Close(Descriptor);
        throw FileCreateError(Path, SystemText(EACCES));
    }
    if (const int Error = LockWholeFile(Descriptor, true); Error != 0) {
        System().Close(Descriptor);
        throw FileCreateError(Path, IsLockClash(Error) ? InUseText : SystemText(Error));
    }
    Replaced.Descriptor = Descriptor;
    return Replaced;
}

class PosixStagedFile : public StagedFile {
  public:
    PosixStagedFile(std::string Target, ExistingFile IfExists)
        : Target_(std::move(Target)),
          IfExists_(IfExists),
          Replaced_(OpenReplacedTarget(Target_, IfExists)) {}
    PosixStagedFile(const PosixStagedFile&) = delete;
    PosixStagedFile& operator=(const PosixStagedFile&) = delete;
    ~PosixStagedFile() override {
        CloseDescriptor();
        DropTemporaryName();
        CloseLock();
        if (Replaced_.Descriptor >= 0) {
            System().Close(Replaced_.Descriptor);
        }
    }

    void Write(std::span<const std::uint8_t> Bytes) override {
        Create();
        KeepModeAndOwner();
        if (const int Error = posix::WriteAll(Descriptor_, Bytes); Error != 0) {
            Fail(Error);
        }
        if (System().FSync(Descriptor_) != 0) {
            Fail(errno);
        }
        struct stat Status {};
        if (System().FStat(Descriptor_, &Status) == 0) {
            Written_ = IdentityOf(Status);
        }
        // A named temporary is closed now, so that a failed close is a failed write; an
        // unnamed one stays open until it has a name.
        if (!Unnamed_ && System().Close(std::exchange(Descriptor_, -1)) != 0) {
            Fail(errno);
        }
    }

    void Publish() override {
        if (Unnamed_) {
            PublishUnnamed();
        } else {
            const int Named =
                IfExists_ == ExistingFile::Keep
                    ? posix::RenameWithoutReplacing(Temporary_.c_str(), Target_.c_str())
                    : System().Rename(Temporary_.c_str(), Target_.c_str());
            if (Named != 0) {
                Fail(errno);
            }
            posix::ForgetTemporary(std::exchange(Temporary_, {}));
        }
        CloseDescriptor();
        CloseLock();
    }

    // Only the file that Publish named loses the name: one that another program put there
    // since keeps it.
    bool Withdraw() override {
        struct stat Status {};
        return Written_ && System().LStat(Target_.c_str(), &Status) == 0 &&
               *Written_ == IdentityOf(Status) && System().Unlink(Target_.c_str()) == 0;
    }

  private:
    [[noreturn]] void Fail(int Error) { throw FileCreateError(Target_, SystemText(Error)); }

    // A replaced file's mode stays, so a private file stays private; as root its owner and
    // group stay too (the owner first, as a change of owner clears the set-id bits).
    void KeepModeAndOwner() {
        if (Replaced_.Descriptor < 0) {
            return;
        }
        const struct stat& Old = Replaced_.Status;
        if (System().EffectiveUser() == 0 &&
            System().FChown(Descriptor_, Old.st_uid, Old.st_gid) != 0) {
            Fail(errno);
        }
        if (System().FChmod(Descriptor_, Old.st_mode & 07777) != 0) {
            Fail(errno);
        }
    }

    void Create() {
        Descriptor_ =
            posix::AboveStandardDescriptors(posix::OpenUnnamedFile(FolderPathOf(Target_)));
        if (Descriptor_ >= 0) {
            Unnamed_ = true;
            Lock_ = HoldAsInUse(Descriptor_);
            return;
        }
        for (int Attempt = 0; Attempt < TemporaryNameTries && Descriptor_ < 0; ++Attempt) {
            CreateNamed();
            if (Descriptor_ >= 0) {
                HoldNamed();
            } else if (errno != EEXIST) {
                Fail(errno);
            }
        }
        if (Descriptor_ < 0) {
            Fail(EEXIST);
        }
    }

    // A named temporary that another run's clean-up holds already is that run's to remove:
    // this run takes another name.
    void HoldNamed() {
        Lock_ = HoldAsInUse(Descriptor_);
        if (Lock_ < 0 && errno == EWOULDBLOCK) {
            posix::ForgetTemporary(std::exchange(Temporary_, {}));
            CloseDescriptor();
        }
    }

    // The signals wait from the creation until the name is remembered for them.
    void CreateNamed() {
        const std::string Name = TemporaryNameBeside(Target_);
        posix::BlockEndingSignals();
        const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        Descriptor_ =
            posix::AboveStandardDescriptors(System().OpenAt(AT_FDCWD, Name.c_str(), Flags, 0666));
        const int Error = errno;
        if (Descriptor_ >= 0) {
            Temporary_ = Name;
            posix::RememberTemporary(Name);
        }
        posix::UnblockEndingSignals();
        errno = Error;
    }

    // With Keep the link itself refuses a taken name. To replace, the file is linked to a
    // hidden name of its own first and renamed over the target from there.
    void PublishUnnamed() {
        if (IfExists_ == ExistingFile::Keep) {
            if (posix::NameUnnamedFile(Descriptor_, Target_) != 0) {
                Fail(errno);
            }
            return;
        }
        for (int Attempt = 0; Temporary_.empty(); ++Attempt) {
            const std::string Name = TemporaryNameBeside(Target_);
            if (posix::NameUnnamedFile(Descriptor_, Name) == 0) {
                Temporary_ = Name;
                posix::RememberTemporary(Name);
            } else if (errno != EEXIST || Attempt + 1 == TemporaryNameTries) {
                Fail(errno);
            }
        }
        if (System().Rename(Temporary_.c_str(), Target_.c_str()) != 0) {
            Fail(errno);
        }
        posix::ForgetTemporary(std::exchange(Temporary_, {}));
    }

    void CloseLock() {
        if (Lock_ >= 0) {
            System().Close(std::exchange(Lock_, -1));
        }
    }

    void CloseDescriptor() {
        if (Descriptor_ >= 0) {
            System().Close(std::exchange(Descriptor_, -1));
        }
    }

    void DropTemporaryName() {
        if (!Temporary_.empty()) {
            System().Unlink(Temporary_.c_str());
            posix::ForgetTemporary(Temporary_);
        }
    }

    std::string Target_;
    ExistingFile IfExists_;
    ReplacedTarget Replaced_;  // the file at Target_ that is replaced
    int Descriptor_ = -1;
    int Lock_ = -1;  // HoldAsInUse's descriptor, until the file has its name
    bool Unnamed_ = false;
    std::string Temporary_;                // a name to remove unless it became Target_
    std::optional<FileIdentity> Written_;  // the file that is to take Target_'s name
};

}  // namespace

std::unique_ptr<StagedFile> StageNewFile(const std::string& Path, ExistingFile IfExists) {
    return std::make_unique<PosixStagedFile>(Path, IfExists);
}

void RemoveLeftOverTemporaries(const std::string& Path) {
    const std::string Folder = FolderPathOf(Path);
    std::vector<std::string> Names;
    if (System().FolderNames(Folder.c_str(), &Names) != 0) {
        return;  // the write that follows reports what is wrong with the folder
    }
    for (const std::string& Name : Names) {
        if (IsTemporaryName(Name)) {
            RemoveIfLeftOver(Folder, Name);
        }
    }
}

// The error names the folder: the files are whole, and their names are what may be lost.
void SyncFolderOf(const std::string& Path) {
    const std::string Folder = FolderPathOf(Path);
    const auto Fail = [&Folder](int Error) {
        throw StreamWriteError("the folder \"" + Folder + "\": " + SystemText(Error));
    };
    const int Descriptor =
        System().OpenAt(AT_FDCWD, Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (Descriptor < 0) {
        Fail(errno);
    }
    const bool Synced = System().FSync(Descriptor) == 0;
    const int Error = errno;
    System().Close(Descriptor);
    if (!Synced) {
        Fail(Error);
    }
}

void HoldEndingSignals() {
    posix::BlockEndingSignals();
}

void ReleaseEndingSignals() {
    posix::UnblockEndingSignals();
}

bool NameIsTaken(const std::string& Path) {
    struct stat Status {};
    return System().LStat(Path.c_str(), &Status) == 0;
}

}  // namespace quorvex
