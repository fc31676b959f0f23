// Image files on Windows. The share mode does the locking: share 0 keeps every other opener
// away while a repair may write the file; an inspection shares with other readers.
#include <windows.h>

#include <optional>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "files/file_identity_win32.h"
#include "files/held_image.h"
#include "files/image_file.h"
#include "os/image_memory.h"
#include "os/system_win32.h"
#include "os/temporary_names_win32.h"
#include "os/utf16_win32.h"
#include "text/path_separators.h"

namespace quorvex {

namespace {

using win32::System;

class Win32ImageFile : public ImageStream {
  public:
    explicit Win32ImageFile(HANDLE File) : File_(File), Opened_(SizeOf(File)) {}
    // The console's ending, held since the first write, comes now, with every write flushed.
    ~Win32ImageFile() override {
        System().Close(File_);
        if (Changing_) {
            win32::ReleaseConsoleEnding();
        }
    }
    Win32ImageFile(const Win32ImageFile&) = delete;
    Win32ImageFile& operator=(const Win32ImageFile&) = delete;

    std::int64_t Size() override {
        const std::optional<std::int64_t> Size = SizeOf(File_);
        if (!Size) {
            throw Exception(TrimSystemText(win32::LastSystemText()));
        }
        return *Size;
    }

    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        OVERLAPPED At = AtOffset(Offset);
        DWORD Count = 0;
        if (!System().Read(File_, Buffer.data(), win32::IoChunk(Buffer.size()), &Count, &At)) {
            return 0;
        }
        return Count;
    }

    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        BeginChange();
        OVERLAPPED At = AtOffset(Offset);
        DWORD Count = 0;
        if (!System().Write(File_, Bytes.data(), win32::IoChunk(Bytes.size()), &Count, &At)) {
            throw StreamWriteError(win32::LastSystemText());
        }
        return Count;
    }

    void Flush() override {
        if (!System().Flush(File_)) {
            throw StreamWriteError(win32::LastSystemText());
        }
    }

    // From here until the file is closed, Ctrl+C and the console's closing wait, so
    // that an interrupted run leaves the file as it was or with all of its changes. A repair's
    // share mode keeps other writers out; the size is looked at once more all the same, so that
    // a file is never written past its end.
    void BeginChange() override {
        if (Changing_) {
            return;
        }
        win32::HoldConsoleEnding();
        Changing_ = true;
        if (!Opened_ || SizeOf(File_) != Opened_) {
            throw Exception(FileChangedText);
        }
    }

    // The image buffer in the memory that suits the system: one huge page on Linux.
    ImageMemory AllocateImage(std::size_t Size) override {
        return ImageMemory(AllocateImageMemory(Size), {&ReleaseImageMemory, Size});
    }

  private:
    static std::optional<std::int64_t> SizeOf(HANDLE File) {
        LARGE_INTEGER Size{};
        if (!System().Size(File, &Size)) {
            return std::nullopt;
        }
        return Size.QuadPart;
    }

    // On a handle opened for synchronous access the offset in OVERLAPPED is where the call
    // reads or writes; the call still returns only when it is done.
    static OVERLAPPED AtOffset(std::int64_t Offset) {
        OVERLAPPED At{};
        At.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) & 0xFFFFFFFFu);
        At.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(Offset) >> 32);
        return At;
    }

    HANDLE File_;
    std::optional<std::int64_t> Opened_;  // the size as the file was opened
    bool Changing_ = false;
};

bool IsDirectory(HANDLE File) {
    BY_HANDLE_FILE_INFORMATION Info{};
    return System().Information(File, &Info) &&
           (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The failure of the open just made: one for want of handles or memory is the run's, not the
// file's.
[[noreturn]] void RefuseOpen(const std::string& Path) {
    const DWORD Error = GetLastError();
    const std::string Text = win32::SystemText(Error);
    if (Error == ERROR_TOO_MANY_OPEN_FILES || Error == ERROR_NOT_ENOUGH_MEMORY ||
        Error == ERROR_OUTOFMEMORY || Error == ERROR_NO_SYSTEM_RESOURCES) {
        throw ResourceShortageError(Path, Text);
    }
    throw FileOpenError(Path, Text);
}

HANDLE OpenExisting(const std::string& Path, bool Writing) {
    const DWORD Access = Writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD Share = Writing ? 0 : FILE_SHARE_READ;
    const HANDLE File = System().Open(win32::Utf8ToWide(Path).c_str(), Access, Share, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL);
    if (File == INVALID_HANDLE_VALUE) {
        RefuseOpen(Path);
    }
    // Windows refuses directories without backup semantics already; this keeps it so.
    if (IsDirectory(File)) {
        System().Close(File);
        throw FileOpenError(Path, win32::SystemText(ERROR_ACCESS_DENIED));
    }
    return File;
}

// Reads File to its end, StreamedReadLimit bytes at most; a pipe whose writer is gone ends.
std::unique_ptr<ImageStream> ReadToEnd(HANDLE File, const std::string& Path) {
    std::vector<std::uint8_t> Bytes(StreamedReadLimit);
    const std::optional<std::size_t> Count = win32::ReadFull(File, Bytes);
    if (!Count) {
        throw FileOpenError(Path, win32::LastSystemText());
    }
    const bool Cut = *Count == Bytes.size();
    Bytes.resize(*Count);
    return std::make_unique<ReadInput>(std::move(Bytes), Cut);
}

}  // namespace

// NUL, COM1 and the other devices open as files do; only a disk file is an image file.
std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode) {
    const HANDLE File = OpenExisting(Path, Mode == OpenMode::ReadWrite);
    if (System().Type(File) != FILE_TYPE_DISK) {
        System().Close(File);
        throw FileOpenError(Path, NotRegularText);
    }
    return std::make_unique<Win32ImageFile>(File);
}

std::unique_ptr<ImageStream> OpenImageToInspect(const std::string& Path) {
    const HANDLE File = OpenExisting(Path, false);
    if (System().Type(File) == FILE_TYPE_DISK) {
        return HoldForInspection(*std::make_unique<Win32ImageFile>(File));
    }
    try {
        auto Read = ReadToEnd(File, Path);
        System().Close(File);
        return Read;
    } catch (...) {
        System().Close(File);
        throw;
    }
}

std::unique_ptr<ImageStream> ReadStandardInput() {
    return ReadToEnd(System().StandardInput(), "-");
}

namespace {

// A folder opens only with backup semantics; no access is asked, so no share mode stands in the
// way of a file that another program holds. Flags may add that a link is not followed.
std::optional<FileIdentity> Identify(const std::string& Path, DWORD Flags) {
    const HANDLE File = System().Open(win32::Utf8ToWide(Path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | Flags);
    if (File == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION Information{};
    const bool Known = System().Information(File, &Information) != 0;
    System().Close(File);
    if (!Known) {
        return std::nullopt;
    }
    return IdentityOf(Information);
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& Path) {
    return Identify(Path, 0);
}

std::optional<FileIdentity> IdentifyName(const std::string& Path) {
    return Identify(Path, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::string FileNameOnly(const std::string& Path) {
    return std::string(FileNamePart(Path, WindowsSeparators));
}

}  // namespace quorvex
