/*
 * Passes each SystemCalls method straight to its Windows call, adding no checks or retries, so a
 * test's replacement receives the same arguments the system would. WriteAll and ReadFull reach the
 * system only through System(), so a replaced SystemCalls can make them fail or come up short.
 * Each one cuts its span into IoChunk-sized pieces and loops until the span is used up or the file
 * stops giving.
 */
#include "os/system_win32.h"

namespace quorvex::win32 {

HANDLE SystemCalls::Open(const wchar_t* Path, DWORD Access, DWORD Share, DWORD Disposition,
                         DWORD FlagsAndAttributes) {
    return ::CreateFileW(Path, Access, Share, nullptr, Disposition, FlagsAndAttributes, nullptr);
}

BOOL SystemCalls::Close(HANDLE File) {
    return ::CloseHandle(File);
}

BOOL SystemCalls::Size(HANDLE File, LARGE_INTEGER* Size) {
    return ::GetFileSizeEx(File, Size);
}

BOOL SystemCalls::Information(HANDLE File, BY_HANDLE_FILE_INFORMATION* Information) {
    return ::GetFileInformationByHandle(File, Information);
}

DWORD SystemCalls::Type(HANDLE File) {
    return ::GetFileType(File);
}

DWORD SystemCalls::Attributes(const wchar_t* Path) {
    return ::GetFileAttributesW(Path);
}

BOOL SystemCalls::Read(HANDLE File, void* Buffer, DWORD Size, DWORD* Count, OVERLAPPED* At) {
    return ::ReadFile(File, Buffer, Size, Count, At);
}

BOOL SystemCalls::Write(HANDLE File, const void* Bytes, DWORD Size, DWORD* Count, OVERLAPPED* At) {
    return ::WriteFile(File, Bytes, Size, Count, At);
}

BOOL SystemCalls::Flush(HANDLE File) {
    return ::FlushFileBuffers(File);
}

BOOL SystemCalls::Move(const wchar_t* From, const wchar_t* To, DWORD Flags) {
    return ::MoveFileExW(From, To, Flags);
}

BOOL SystemCalls::Delete(const wchar_t* Path) {
    return ::DeleteFileW(Path);
}

HANDLE SystemCalls::StandardInput() {
    return ::GetStdHandle(STD_INPUT_HANDLE);
}

WriteEnd WriteAll(HANDLE File, std::span<const std::uint8_t> Bytes) {
    while (!Bytes.empty()) {
        DWORD Count = 0;
        // IoChunk caps one call at MAXDWORD bytes: a 5 GiB span goes out as 4294967295 bytes, then
        // the rest on later turns.
        if (!System().Write(File, Bytes.data(), IoChunk(Bytes.size()), &Count, nullptr)) {
            return WriteEnd::Failed;
        }
        // A count above what was asked would make subspan step past the end, so it is treated like
        // a write that took nothing.
        if (Count == 0 || Count > Bytes.size()) {
            return WriteEnd::TookNothing;
        }
        Bytes = Bytes.subspan(Count);
    }
    return WriteEnd::Complete;
}

std::optional<std::size_t> ReadFull(HANDLE File, std::span<std::uint8_t> Buffer) {
    std::size_t Done = 0;
    while (Done < Buffer.size()) {
        DWORD Count = 0;
        if (!System().Read(File, Buffer.data() + Done, IoChunk(Buffer.size() - Done), &Count,
                           nullptr)) {
            const DWORD Error = ::GetLastError();
            // A pipe whose writer is gone and an end-of-file report both end the read with the
            // bytes so far, not with a failure.
            if (Error == ERROR_BROKEN_PIPE || Error == ERROR_HANDLE_EOF) {
                break;
            }
            return std::nullopt;
        }
        // A read that succeeds with no bytes is the end of a file; Done stays short of
        // Buffer.size().
        if (Count == 0) {
            break;
        }
        Done += Count;
    }
    // An empty Buffer returns 0 without any read.
    return Done;
}

}  // namespace quorvex::win32
