// The order in which a set of new files is made, the same on every system.
#include "files/new_file.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "files/file_set.h"
#include "files/image_file.h"
#include "files/staged_file.h"
#include "files/whole_file.h"

namespace quorvex {

namespace {

// "roms/a.bin" and "./roms/a.bin" are one name, whatever text leads to the folder; two names of
// one file (hard links) are one file, which the second write would take from the first.
void RequireDistinctPaths(std::span<const NewFile> Files) {
    std::set<NamePlace> Seen;
    std::vector<std::string> Paths;
    for (const NewFile& File : Files) {
        if (!Seen.insert(PlaceOfName(File.Path)).second) {
            throw FileCreateError(File.Path, "The name is given twice in one run");
        }
        Paths.push_back(File.Path);
    }
    RequireDistinctFiles(Paths, Links::Replaced);
}

std::string Listed(std::span<const NewFile> Files) {
    std::string List;
    for (const NewFile& File : Files) {
        List += (List.empty() ? "" : ", ") + File.Path;
    }
    return List;
}

class SignalHold {
  public:
    SignalHold() { HoldEndingSignals(); }
    ~SignalHold() { ReleaseEndingSignals(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
};

// The files of the first Count that have their names still, once those that replaced nothing
// (a write with ExistingFile::Keep replaces nothing) have given theirs back.
std::vector<NewFile> WithdrawNew(std::vector<std::unique_ptr<StagedFile>>& Staged,
                                 std::span<const NewFile> Files, std::size_t Count,
                                 ExistingFile IfExists) {
    std::vector<NewFile> Left;
    for (std::size_t K = 0; K < Count; ++K) {
        if (IfExists == ExistingFile::Replace || !Staged[K]->Withdraw()) {
            Left.push_back(Files[K]);
        }
    }
    return Left;
}

// Gives every staged file its name with the ending signals held. A failure after some took
// theirs takes back those names that were free before, and names the files that are new still.
void PublishAll(std::vector<std::unique_ptr<StagedFile>>& Staged, std::span<const NewFile> Files,
                ExistingFile IfExists) {
    const SignalHold Hold;
    for (std::size_t K = 0; K < Staged.size(); ++K) {
        try {
            Staged[K]->Publish();
        } catch (const FileCreateError& Error) {
            const std::vector<NewFile> Left = WithdrawNew(Staged, Files, K, IfExists);
            if (Left.empty()) {
                throw;
            }
            throw Exception(Error.Message() + ". New already: " + Listed(Left));
        }
    }
}

// Each folder of Files once, by the path of its first file.
std::vector<std::string> OneFilePerFolder(std::span<const NewFile> Files) {
    std::set<std::string> Folders;
    std::vector<std::string> Paths;
    for (const NewFile& File : Files) {
        if (Folders.insert(FolderPart(File.Path)).second) {
            Paths.push_back(File.Path);
        }
    }
    return Paths;
}

// The files of Files that are still to be written: with Keep, one that holds exactly its bytes
// at its name already is written.
std::vector<NewFile> WithoutWritten(std::span<const NewFile> Files, ExistingFile IfExists) {
    std::vector<NewFile> Left;
    for (const NewFile& File : Files) {
        if (IfExists == ExistingFile::Replace || !HoldsExactly(File.Path, File.Bytes)) {
            Left.push_back(File);
        }
    }
    return Left;
}

}  // namespace

void CheckNewFiles(std::span<const NewFile> Files, ExistingFile IfExists) {
    RequireDistinctPaths(Files);
    for (const NewFile& File : WithoutWritten(Files, IfExists)) {
        StageNewFile(File.Path, IfExists);  // checked and held, then let go: nothing written
    }
}

std::string NewFileEffect(const std::string& Path, std::span<const std::uint8_t> Bytes,
                          ExistingFile IfExists) {
    const bool Taken = NameIsTaken(Path);
    const char* Effect = !Taken ? "new)"
                         : IfExists == ExistingFile::Keep && HoldsExactly(Path, Bytes)
                             ? "there already)"
                             : "replacing the file there)";
    return " (" + std::to_string(Bytes.size()) + " bytes, " + Effect;
}

bool HoldsExactly(const std::string& Path, std::span<const std::uint8_t> Bytes) {
    const std::optional<FileIdentity> Named = IdentifyName(Path);
    if (!Named || Named != IdentifyFile(Path)) {
        return false;
    }
    try {
        const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
        const std::int64_t Size = File->Size();
        if (Size != static_cast<std::int64_t>(Bytes.size())) {
            return false;
        }
        const std::vector<std::uint8_t> Held = ReadWhole(*File, Size, Path);
        return std::equal(Held.begin(), Held.end(), Bytes.begin(), Bytes.end());
    } catch (const Exception&) {
        return false;  // what cannot be read is no file of this command's
    }
}

void WriteNewFiles(std::span<const NewFile> Files, ExistingFile IfExists) {
    RequireDistinctPaths(Files);
    const std::vector<std::string> Folders = OneFilePerFolder(Files);
    for (const std::string& Path : Folders) {
        RemoveLeftOverTemporaries(Path);
    }
    const std::vector<NewFile> Writing = WithoutWritten(Files, IfExists);
    std::vector<std::unique_ptr<StagedFile>> Staged;
    for (const NewFile& File : Writing) {
        Staged.push_back(StageNewFile(File.Path, IfExists));
    }
    for (std::size_t K = 0; K < Writing.size(); ++K) {
        Staged[K]->Write(Writing[K].Bytes);
    }
    PublishAll(Staged, Writing, IfExists);
    for (const std::string& Path : Folders) {
        SyncFolderOf(Path);
    }
}

}  // namespace quorvex
