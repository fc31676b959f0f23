// Image files on Windows. The share mode does the locking: share 0 keeps every other opener
// away while a repair may write the file; an inspection shares with other readers.
#include <windows.h>

#include <vector>

#include "engine/errors.h"
#include "engine/image_file.h"
#include "engine/memory_stream.h"
#include "os/io_win32.h"
#include "os/utf16_win32.h"

namespace quorvex {

namespace {

class Win32ImageFile : public ImageStream {
  public:
    explicit Win32ImageFile(HANDLE File) : File_(File) {}
    ~Win32ImageFile() override { ::CloseHandle(File_); }
    Win32ImageFile(const Win32ImageFile&) = delete;
    Win32ImageFile& operator=(const Win32ImageFile&) = delete;

    std::int64_t Size() override {
        LARGE_INTEGER Size{};
        if (!::GetFileSizeEx(File_, &Size)) {
            throw Exception(TrimSystemText(win32::LastSystemText()));
        }
        return Size.QuadPart;
    }

    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        OVERLAPPED At = AtOffset(Offset);
        DWORD Count = 0;
        if (!::ReadFile(File_, Buffer.data(), win32::IoChunk(Buffer.size()), &Count, &At)) {
            return 0;
        }
        return Count;
    }

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        OVERLAPPED At = AtOffset(Offset);
        DWORD Count = 0;
        if (!::WriteFile(File_, Bytes.data(), win32::IoChunk(Bytes.size()), &Count, &At)) {
            throw StreamWriteError(win32::LastSystemText());
        }
        return Count;
    }

    void Flush() override {
        if (!::FlushFileBuffers(File_)) {
            throw StreamWriteError(win32::LastSystemText());
        }
    }

  private:
    // On a handle opened for synchronous access the offset in OVERLAPPED is where the call
    // reads or writes; the call still returns only when it is done.
    static OVERLAPPED AtOffset(std::int64_t Offset) {
        OVERLAPPED At{};
        At.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) & 0xFFFFFFFFu);
        At.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) >> 32);
        return At;
    }

    HANDLE File_;
};

bool IsDirectory(HANDLE File) {
    BY_HANDLE_FILE_INFORMATION Info{};
    return ::GetFileInformationByHandle(File, &Info) &&
           (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE OpenExisting(const std::string& Path, bool Writing) {
    const DWORD Access = Writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD Share = Writing ? 0 : FILE_SHARE_READ;
    const HANDLE File = ::CreateFileW(win32::Utf8ToWide(Path).c_str(), Access, Share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        throw FileOpenError(Path, win32::LastSystemText());
    }
    // Windows refuses directories without backup semantics already; this keeps it so.
    if (IsDirectory(File)) {
        ::CloseHandle(File);
        throw FileOpenError(Path, win32::SystemText(ERROR_ACCESS_DENIED));
    }
    return File;
}

// Reads File to its end, StreamedReadLimit bytes at most; a pipe whose writer is gone ends.
std::unique_ptr<ImageStream> ReadToEnd(HANDLE File, const std::string& Path) {
    std::vector<std::uint8_t> Bytes(StreamedReadLimit);
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        DWORD Count = 0;
        if (!::ReadFile(File, Bytes.data() + Done, win32::IoChunk(Bytes.size() - Done), &Count,
                        nullptr)) {
            const DWORD Error = ::GetLastError();
            if (Error == ERROR_BROKEN_PIPE || Error == ERROR_HANDLE_EOF) {
                break;
            }
            throw FileOpenError(Path, win32::SystemText(Error));
        }
        if (Count == 0) {
            break;
        }
        Done += Count;
    }
    Bytes.resize(Done);
    return std::make_unique<MemoryStream>(std::move(Bytes));
}

}  // namespace

// NUL, COM1 and the other devices open as files do; only a disk file is an image file.
std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode) {
    const HANDLE File = OpenExisting(Path, Mode == OpenMode::ReadWrite);
    if (::GetFileType(File) != FILE_TYPE_DISK) {
        ::CloseHandle(File);
        throw FileOpenError(Path, NotRegularText);
    }
    return std::make_unique<Win32ImageFile>(File);
}

std::unique_ptr<ImageStream> OpenImageToInspect(const std::string& Path) {
    const HANDLE File = OpenExisting(Path, false);
    if (::GetFileType(File) == FILE_TYPE_DISK) {
        return std::make_unique<Win32ImageFile>(File);
    }
    try {
        auto Read = ReadToEnd(File, Path);
        ::CloseHandle(File);
        return Read;
    } catch (...) {
        ::CloseHandle(File);
        throw;
    }
}

std::unique_ptr<ImageStream> ReadStandardInput() {
    return ReadToEnd(::GetStdHandle(STD_INPUT_HANDLE), "-");
}

std::string FileNameOnly(const std::string& Path) {
    const auto Separator = Path.find_last_of("\\:");
    return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

}  // namespace quorvex
