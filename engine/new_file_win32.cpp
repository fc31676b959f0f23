// New files on Windows file systems: written under a temporary name beside the target (never
// longer than the target's own, eight characters at least), put on the disk, and moved to the
// target in one move that is itself written through. A console that is closed or interrupted
// removes the temporaries as the program ends.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/image_file.h"
#include "engine/staged_file.h"
#include "os/io_win32.h"
#include "os/utf16_win32.h"

namespace quorvex {

namespace {

// A fixed table, as the console's handler runs on a thread of its own at any moment.
struct Slot {
    std::atomic<bool> Used{false};
    wchar_t Path[32768] = {};
};
Slot Slots[8];
std::atomic<bool> Publishing{false};
std::atomic<bool> HandlerInstalled{false};

BOOL WINAPI RemoveTemporaries(DWORD) {
    while (Publishing.load()) {
        ::Sleep(10);
    }
    for (Slot& Entry : Slots) {
        if (Entry.Used.load()) {
            ::DeleteFileW(Entry.Path);
        }
    }
    return FALSE;  // the program ends as it would have
}

void Remember(const std::wstring& Path) {
    if (!HandlerInstalled.exchange(true)) {
        ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    }
    for (Slot& Entry : Slots) {
        if (!Entry.Used.load() && Path.size() < std::size(Entry.Path)) {
            std::copy(Path.begin(), Path.end(), Entry.Path);
            Entry.Path[Path.size()] = L'\0';
            Entry.Used.store(true);
            return;
        }
    }
}

void Forget(const std::wstring& Path) {
    for (Slot& Entry : Slots) {
        if (Entry.Used.load() && Path == Entry.Path) {
            Entry.Used.store(false);
            return;
        }
    }
}

std::wstring TemporaryNameBeside(const std::string& Target) {
    static std::mt19937_64 Random{std::random_device{}()};
    constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::wstring Name = win32::Utf8ToWide(FileNameOnly(Target));
    const std::wstring Folder =
        win32::Utf8ToWide(Target.substr(0, Target.size() - FileNameOnly(Target).size()));
    std::wstring Temporary = L"~";
    while (Temporary.size() < std::max<std::size_t>(Name.size(), 8)) {
        Temporary.push_back(static_cast<wchar_t>(Letters[Random() % (sizeof(Letters) - 1)]));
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
    const DWORD Attributes = ::GetFileAttributesW(Target.c_str());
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
    const HANDLE File = ::CreateFileW(Target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Error = ::GetLastError();
        throw FileCreateError(Path, IsInUse(Error) ? InUseText : win32::SystemText(Error));
    }
    const bool OnDisk = ::GetFileType(File) == FILE_TYPE_DISK;
    ::CloseHandle(File);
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
            ::DeleteFileW(Temporary_.c_str());
            Forget(Temporary_);
        }
    }

    void Write(std::span<const std::uint8_t> Bytes) override {
        Create();
        while (!Bytes.empty()) {
            DWORD Written = 0;
            if (!::WriteFile(File_, Bytes.data(), win32::IoChunk(Bytes.size()), &Written,
                             nullptr)) {
                Fail(::GetLastError());
            }
            if (Written == 0 || Written > Bytes.size()) {
                throw FileCreateError(Target_, "Stream write error");
            }
            Bytes = Bytes.subspan(Written);
        }
        if (!::FlushFileBuffers(File_)) {
            Fail(::GetLastError());
        }
        CloseFile();
    }

    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, however
    // recently it appeared.
    void Publish() override {
        const DWORD Flags = IfExists_ == ExistingFile::Replace
                                ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
                                : MOVEFILE_WRITE_THROUGH;
        if (!::MoveFileExW(Temporary_.c_str(), win32::Utf8ToWide(Target_).c_str(), Flags)) {
            Fail(::GetLastError());
        }
        Forget(std::exchange(Temporary_, {}));
    }

  private:
    [[noreturn]] void Fail(DWORD Error) {
        throw FileCreateError(Target_, IsInUse(Error) ? InUseText : win32::SystemText(Error));
    }

    // CREATE_NEW opens nothing that exists, a link included.
    void Create() {
        for (unsigned Attempt = 0; Attempt < 100; ++Attempt) {
            std::wstring Name = TemporaryNameBeside(Target_);
            File_ = ::CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (File_ != INVALID_HANDLE_VALUE) {
                Temporary_ = std::move(Name);
                Remember(Temporary_);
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
            ::CloseHandle(std::exchange(File_, INVALID_HANDLE_VALUE));
        }
    }

    std::string Target_;
    ExistingFile IfExists_;
    HANDLE File_ = INVALID_HANDLE_VALUE;
    std::wstring Temporary_;
};

}  // namespace

std::unique_ptr<StagedFile> StageNewFile(const std::string& Path, ExistingFile IfExists) {
    return std::make_unique<Win32StagedFile>(Path, IfExists);
}

// MOVEFILE_WRITE_THROUGH returns once the move is on the disk: nothing is left to flush.
void SyncFolderOf(const std::string&) {}

void HoldEndingSignals() {
    Publishing.store(true);
}

void ReleaseEndingSignals() {
    Publishing.store(false);
}

// The attributes of a link are its own: the link is not followed.
bool NameIsTaken(const std::string& Path) {
    return ::GetFileAttributesW(win32::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace quorvex
