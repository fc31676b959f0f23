// New files on Windows file systems.
#include <windows.h>

#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/new_file.h"
#include "os/io_win32.h"
#include "os/utf16_win32.h"

namespace quorvex {

namespace {

// The new file; it is deleted again unless it was written whole.
class OpenFile : public ByteSink {
  public:
    OpenFile(HANDLE File, std::wstring Path) : File_(File), Path_(std::move(Path)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() override {
        ::CloseHandle(File_);
        if (!Written_) {
            ::DeleteFileW(Path_.c_str());
        }
    }

    void Flush() {
        if (!::FlushFileBuffers(File_)) {
            throw StreamWriteError(win32::LastSystemText());
        }
        Written_ = true;
    }

    std::size_t Write(std::span<const std::uint8_t> Bytes) override {
        DWORD Written = 0;
        if (!::WriteFile(File_, Bytes.data(), win32::IoChunk(Bytes.size()), &Written, nullptr)) {
            throw StreamWriteError(win32::LastSystemText());
        }
        return Written;
    }

  private:
    HANDLE File_;
    std::wstring Path_;
    bool Written_ = false;
};

// Creates a new file beside Target under a name of its own (Target, ".", a number, ".tmp"),
// never opening an existing one (CREATE_NEW opens no link either); returns its handle and sets
// Created to its name. Path names Target in errors.
HANDLE CreateFileBeside(const std::wstring& Target, const std::string& Path,
                        std::wstring& Created) {
    const unsigned long long Seed = ::GetTickCount64() ^ (ULONGLONG{::GetCurrentProcessId()} << 32);
    for (unsigned Attempt = 0; Attempt < 100; ++Attempt) {
        Created = Target + L"." + std::to_wstring(Seed + Attempt) + L".tmp";
        const HANDLE File = ::CreateFileW(Created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File != INVALID_HANDLE_VALUE) {
            return File;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    throw FileCreateError(Path, win32::LastSystemText());
}

}  // namespace

// The attributes of a link are its own: the link is not followed.
bool NameIsTaken(const std::string& Path) {
    return ::GetFileAttributesW(win32::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteNewFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                  ExistingFile IfExists) {
    // The bytes go into a new file in the same folder, reach the disk, and then take Path's
    // name in one move that is itself written through: a failed write leaves the old file
    // whole. Without MOVEFILE_REPLACE_EXISTING the move fails when Path exists, however
    // recently it appeared.
    const std::wstring Target = win32::Utf8ToWide(Path);
    if (IfExists == ExistingFile::Keep && NameIsTaken(Path)) {
        throw FileCreateError(Path, win32::SystemText(ERROR_FILE_EXISTS));
    }
    std::wstring Temporary;
    {
        OpenFile File(CreateFileBeside(Target, Path, Temporary), Temporary);
        WriteBuffer(File, Bytes);
        File.Flush();
    }
    const DWORD Flags = IfExists == ExistingFile::Replace
                            ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
                            : MOVEFILE_WRITE_THROUGH;
    if (!::MoveFileExW(Temporary.c_str(), Target.c_str(), Flags)) {
        const std::string Reason = win32::LastSystemText();
        ::DeleteFileW(Temporary.c_str());
        throw FileCreateError(Path, Reason);
    }
}

}  // namespace quorvex
