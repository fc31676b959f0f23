// New files on Windows file systems: written under a temporary name beside the target (never
// longer than the target's own, eight characters at least), put on the disk, and moved to the
// target in one move that is itself written through. A console that is closed or interrupted
// removes the temporaries as the program ends.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "files/file_identity_win32.h"
#include "files/image_file.h"
#include "files/new_file.h"
#include "files/staged_file.h"
#include "os/system_win32.h"
#include "os/temporary_names_win32.h"
#include "os/utf16_win32.h"

namespace quorvex {

namespace {

using win32::System;

std::wstring TemporaryNameBeside(const std::string& Target) {
    static std::mt19937_64 Random{std::random_device{}()};
    const std::wstring Name = win32::Utf8ToWide(FileNameOnly(Target));
    const std::wstring Folder = win32::Utf8ToWide(FolderPart(Target));
    std::wstring Temporary = L"~";
    while (Temporary.size() < std::max<std::size_t>(Name.size(), 8)) {
        Temporary.push_back(
            static_cast<wchar_t>(TemporaryLetters[Random() % TemporaryLetters.size()]));
    }
    return Folder + Temporary;
}

bool IsInUse(DWORD Error) {
    return Error == ERROR_SHARING_VIOLATION || Error == ERROR_LOCK_VIOLATION;
}

// Refuses what must not be replaced: a taken name with Keep; a folder, device or read-only
// file; a file that another program has open without sharing it for writing.
void CheckTarget(const std::string& Path, ExistingFile IfExists) {
    const std::wstring Target = win32::Utf8ToWide(Path);
    const DWORD Attributes = System().Attributes(Target.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        return;  // nothing there, or nothing that the creation would not report itself
    }
    if (IfExists == ExistingFile::Keep) {
        throw FileCreateError(Path, win32::SystemText(ERROR_FILE_EXISTS));
    }
    if ((Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return;  // a link is replaced, never followed
    }
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileCreateError(Path, win32::SystemText(ERROR_ACCESS_DENIED));
    }
    if ((Attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        throw FileCreateError(Path, win32::SystemText(ERROR_ACCESS_DENIED));
    }
    const HANDLE File = System().Open(Target.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Error = ::GetLastError();
        throw FileCreateError(Path, IsInUse(Error) ? InUseText : win32::SystemText(Error));
    }
    const bool OnDisk = System().Type(File) == FILE_TYPE_DISK;
    System().Close(File);
    if (!OnDisk) {
        throw FileCreateError(Path, NotRegularText);
    }
}

class Win32StagedFile : public StagedFile {
  public:
    Win32StagedFile(std::string Target, ExistingFile IfExists)
        : Target_(std::move(Target)), IfExists_(IfExists) {
        CheckTarget(Target_, IfExists_);
    }
    Win32StagedFile(const Win32StagedFile&) = delete;
    Win32StagedFile& operator=(const Win32StagedFile&) = delete;
    ~Win32StagedFile() override {
        CloseFile();
        if (!Temporary_.empty()) {
            System().Delete(Temporary_.c_str());
            win32::ForgetTemporary(Temporary_);
        }
    }

    void Write(std::span<const std::uint8_t> Bytes) override {
        Create();
        switch (win32::WriteAll(File_, Bytes)) {
            case win32::WriteEnd::Complete:
                break;
            case win32::WriteEnd::Failed:
                Fail(::GetLastError());
            case win32::WriteEnd::TookNothing:
                throw FileCreateError(Target_, "Stream write error");
        }
        if (!System().Flush(File_)) {
            Fail(::GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION Information{};
        if (System().Information(File_, &Information)) {
            Written_ = IdentityOf(Information);
        }
        CloseFile();
    }

    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, however
    // recently it appeared.
    void Publish() override {
        const DWORD Flags = IfExists_ == ExistingFile::Replace
                                ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
                                : MOVEFILE_WRITE_THROUGH;
        if (!System().Move(Temporary_.c_str(), win32::Utf8ToWide(Target_).c_str(), Flags)) {
            Fail(::GetLastError());
        }
        win32::ForgetTemporary(std::exchange(Temporary_, {}));
    }

    // Only the file that Publish named loses the name: one that another program put there
    // since keeps it.
    bool Withdraw() override {
        return Written_ && IdentifyFile(Target_) == Written_ &&
               System().Delete(win32::Utf8ToWide(Target_).c_str()) != 0;
    }

  private:
    [[noreturn]] void Fail(DWORD Error) {
        throw FileCreateError(Target_, IsInUse(Error) ? InUseText : win32::SystemText(Error));
    }

    // CREATE_NEW opens nothing that exists, a link included.
    void Create() {
        for (int Attempt = 0; Attempt < TemporaryNameTries; ++Attempt) {
            std::wstring Name = TemporaryNameBeside(Target_);
            File_ =
                System().Open(Name.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
            if (File_ != INVALID_HANDLE_VALUE) {
                Temporary_ = std::move(Name);
                win32::RememberTemporary(Temporary_);
                return;
            }
            const DWORD Error = ::GetLastError();
            if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS) {
                Fail(Error);
            }
        }
        Fail(ERROR_FILE_EXISTS);
    }

    void CloseFile() {
        if (File_ != INVALID_HANDLE_VALUE) {
            System().Close(std::exchange(File_, INVALID_HANDLE_VALUE));
        }
    }

    std::string Target_;
    ExistingFile IfExists_;
    HANDLE File_ = INVALID_HANDLE_VALUE;
    std::wstring Temporary_;
    std::optional<FileIdentity> Written_;  // the file that is to take Target_'s name
};

}  // namespace

std::unique_ptr<StagedFile> StageNewFile(const std::string& Path, ExistingFile IfExists) {
    return std::make_unique<Win32StagedFile>(Path, IfExists);
}

// A killed program's temporaries stay: Windows removes them with the console's ending only.
void RemoveLeftOverTemporaries(const std::string&) {}

// MOVEFILE_WRITE_THROUGH returns once the move is on the disk: nothing is left to flush.
void SyncFolderOf(const std::string&) {}

void HoldEndingSignals() {
    win32::HoldConsoleEnding();
}

void ReleaseEndingSignals() {
    win32::ReleaseConsoleEnding();
}

// The attributes of a link are its own: the link is not followed.
bool NameIsTaken(const std::string& Path) {
    return System().Attributes(win32::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace quorvex
