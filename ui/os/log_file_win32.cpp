// log.txt on Windows file systems.
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/image_stream.h"
#include "core/os/utf16_win32.h"
#include "ui/log_file.h"

namespace quorvex {

namespace {

std::string LastSystemText() {
    return win32::SystemText(::GetLastError());
}

class OpenFile : public ByteSink {
  public:
    explicit OpenFile(HANDLE File) : File_(File) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() override { ::CloseHandle(File_); }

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
};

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
    // Share mode 0 keeps other programs out while it writes; a file that another program
    // holds open cannot be replaced and so keeps its content.
    const HANDLE Handle = ::CreateFileW(win32::Utf8ToWide(Path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        throw FileCreateError(Path, LastSystemText());
    }
    OpenFile File(Handle);
    WriteBuffer(File, AsBytes(Bytes));
}

}  // namespace quorvex
