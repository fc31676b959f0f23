// log.txt on Windows file systems.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <limits>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/image_stream.h"
#include "core/os/utf16_win32.h"
#include "ui/log_file.h"

namespace quorvex {

namespace {

std::string LastSystemText() {
    return win32::SystemText(::GetLastError());
}

// The new file; it is deleted again when writing it fails.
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
            throw StreamWriteError(LastSystemText());
        }
        Written_ = true;
    }

    std::size_t Write(std::span<const std::uint8_t> Bytes) override {
        // One system call moves at most a DWORD's worth; WriteBuffer continues with the rest.
        const auto Chunk = static_cast<DWORD>(
            std::min<std::size_t>(Bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD Written = 0;
        if (!::WriteFile(File_, Bytes.data(), Chunk, &Written, nullptr)) {
            throw StreamWriteError(LastSystemText());
        }
        return Written;
    }

  private:
    HANDLE File_;
    std::wstring Path_;
    bool Written_ = false;
};

// A new empty file with a unique name in Target's folder. Path names Target in errors.
std::wstring TemporaryPathBeside(const std::wstring& Target, const std::string& Path) {
    const std::size_t Separator = Target.find_last_of(L"\\/");
    const std::wstring Folder =
        Separator == std::wstring::npos ? std::wstring(L".") : Target.substr(0, Separator + 1);
    std::wstring Temporary(MAX_PATH + Folder.size() + 16, L'\0');
    if (::GetTempFileNameW(Folder.c_str(), L"log", 0, Temporary.data()) == 0) {
        throw FileCreateError(Path, LastSystemText());
    }
    Temporary.resize(std::wcslen(Temporary.c_str()));
    return Temporary;
}

}  // namespace

char DirectorySeparator() {
    return '\\';
}

std::string CurrentDirectory() {
    // The first call tells the length with the terminator, the second fills it in.
    const DWORD Needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring Directory(Needed, L'\0');
    const DWORD Length = ::GetCurrentDirectoryW(Needed, Directory.data());
    Directory.resize(std::min<DWORD>(Length, Needed));
    return win32::WideToUtf8(Directory);
}

void WriteNewFile(const std::string& Path, std::string_view Bytes) {
    // The text goes into a new file in the same folder, reaches the disk, and then replaces
    // Path in one move that is itself written through: a failed save leaves the old file whole.
    const std::wstring Target = win32::Utf8ToWide(Path);
    const std::wstring Temporary = TemporaryPathBeside(Target, Path);
    const HANDLE Handle = ::CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                        TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        const std::string Reason = LastSystemText();
        ::DeleteFileW(Temporary.c_str());
        throw FileCreateError(Path, Reason);
    }
    {
        OpenFile File(Handle, Temporary);
        WriteBuffer(File, AsBytes(Bytes));
        File.Flush();
    }
    if (!::MoveFileExW(Temporary.c_str(), Target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string Reason = LastSystemText();
        ::DeleteFileW(Temporary.c_str());
        throw FileCreateError(Path, Reason);
    }
}

}  // namespace quorvex
