// The Windows calls that the file modules make, behind one interface that a test can replace to
// make any of them fail or come up short. Each call returns what the system's call returns and
// leaves its error for GetLastError. Windows interrupts no call with a signal, so nothing here
// retries. Knows nothing of the rest of the program.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "os/replaceable_calls.h"

namespace quorvex::win32 {

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;
    // CreateFileW with no security attributes and no template.
    virtual HANDLE Open(const wchar_t* Path, DWORD Access, DWORD Share, DWORD Disposition,
                        DWORD FlagsAndAttributes);
    virtual BOOL Close(HANDLE File);
    // GetFileSizeEx, GetFileInformationByHandle, GetFileType and GetFileAttributesW.
    virtual BOOL Size(HANDLE File, LARGE_INTEGER* Size);
    virtual BOOL Information(HANDLE File, BY_HANDLE_FILE_INFORMATION* Information);
    virtual DWORD Type(HANDLE File);
    virtual DWORD Attributes(const wchar_t* Path);
    // ReadFile and WriteFile; At, when given, is where a synchronous handle reads or writes.
    virtual BOOL Read(HANDLE File, void* Buffer, DWORD Size, DWORD* Count, OVERLAPPED* At);
    virtual BOOL Write(HANDLE File, const void* Bytes, DWORD Size, DWORD* Count, OVERLAPPED* At);
    // FlushFileBuffers: the file's bytes on the disk.
    virtual BOOL Flush(HANDLE File);
    // MoveFileExW; the moment a new file gets its final name.
    virtual BOOL Move(const wchar_t* From, const wchar_t* To, DWORD Flags);
    virtual BOOL Delete(const wchar_t* Path);
    // GetStdHandle(STD_INPUT_HANDLE).
    virtual HANDLE StandardInput();
};

// The calls in use: the system's own unless a test has put others in their place.
inline SystemCalls& System() {
    return ReplaceableCalls<SystemCalls>::InUse();
}

// Puts a test's calls in place of the system's own for as long as it lives.
using ScopedSystemCalls = ReplaceableCalls<SystemCalls>::Scoped;

// One ReadFile or WriteFile moves at most a DWORD's worth of bytes; WriteAll and ReadFull
// continue with the rest.
inline DWORD IoChunk(std::size_t Size) {
    return static_cast<DWORD>(std::min<std::size_t>(Size, MAXDWORD));
}

enum class WriteEnd {
    Complete,     // every byte was taken
    Failed,       // a write failed: GetLastError says why
    TookNothing,  // a write took no byte (or claimed more than it was given)
};

// Writes all of Bytes to File from where it stands, continuing after short writes.
WriteEnd WriteAll(HANDLE File, std::span<const std::uint8_t> Bytes);

// Reads File until Buffer is full or the file ends (a pipe ends when its writer is gone): the
// bytes read, or nothing when a read failed, with GetLastError saying why.
std::optional<std::size_t> ReadFull(HANDLE File, std::span<std::uint8_t> Buffer);

}  // namespace quorvex::win32
