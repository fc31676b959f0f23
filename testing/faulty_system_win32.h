// Windows calls for a test to make fail, come up short or let something happen first: each
// call is logged by its name and the path it concerns (for a call on a handle, the path that
// the handle was opened with), and Fault may answer it with an error code instead of the system.
#pragma once

#include <windows.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "os/system_win32.h"
#include "os/utf16_win32.h"

namespace quorvex::test {

struct Win32Call {
    std::string Name;  // "open", "read", "write", "flush", "move", "delete", "attributes", ...
    std::string Path;  // UTF-8; for a move, where it moves to
};

class FaultyWin32Calls : public win32::SystemCalls {
  public:
    FaultyWin32Calls() : Installed_(*this) {}

    // Returns 0 to let the call go to the system, or the error code it fails with.
    std::function<DWORD(const Win32Call&)> Fault = [](const Win32Call&) { return DWORD{0}; };
    // The most that one write takes; 0 makes every write take nothing.
    DWORD WriteLimit = std::numeric_limits<DWORD>::max();
    std::vector<Win32Call> Log;

    // Whether calls "Name Path" First and Then were both made, the first First before the last
    // Then.
    bool Before(const std::string& First, const std::string& Then) const {
        std::size_t FirstAt = Log.size(), ThenAt = Log.size();
        for (std::size_t I = 0; I < Log.size(); ++I) {
            const std::string Call = Log[I].Name + " " + Log[I].Path;
            FirstAt = FirstAt == Log.size() && Call == First ? I : FirstAt;
            ThenAt = Call == Then ? I : ThenAt;
        }
        return FirstAt < ThenAt && ThenAt < Log.size();
    }

    HANDLE Open(const wchar_t* Path, DWORD Access, DWORD Share, DWORD Disposition,
                DWORD FlagsAndAttributes) override {
        if (!Pass({"open", win32::WideToUtf8(Path)})) {
            return INVALID_HANDLE_VALUE;
        }
        const HANDLE File = SystemCalls::Open(Path, Access, Share, Disposition, FlagsAndAttributes);
        if (File != INVALID_HANDLE_VALUE) {
            Opened_[File] = win32::WideToUtf8(Path);
        }
        return File;
    }
    BOOL Close(HANDLE File) override {
        Pass({"close", PathOf(File)});  // a handle is closed whatever a test says
        Opened_.erase(File);
        return SystemCalls::Close(File);
    }
    DWORD Attributes(const wchar_t* Path) override {
        return Pass({"attributes", win32::WideToUtf8(Path)}) ? SystemCalls::Attributes(Path)
                                                             : INVALID_FILE_ATTRIBUTES;
    }
    BOOL Read(HANDLE File, void* Buffer, DWORD Size, DWORD* Count, OVERLAPPED* At) override {
        return Pass({"read", PathOf(File)}) && SystemCalls::Read(File, Buffer, Size, Count, At);
    }
    BOOL Write(HANDLE File, const void* Bytes, DWORD Size, DWORD* Count, OVERLAPPED* At) override {
        if (!Pass({"write", PathOf(File)})) {
            return FALSE;
        }
        if (WriteLimit == 0) {
            *Count = 0;
            return TRUE;
        }
        return SystemCalls::Write(File, Bytes, Size < WriteLimit ? Size : WriteLimit, Count, At);
    }
    BOOL Flush(HANDLE File) override {
        return Pass({"flush", PathOf(File)}) && SystemCalls::Flush(File);
    }
    BOOL Move(const wchar_t* From, const wchar_t* To, DWORD Flags) override {
        return Pass({"move", win32::WideToUtf8(To)}) && SystemCalls::Move(From, To, Flags);
    }
    BOOL Delete(const wchar_t* Path) override {
        return Pass({"delete", win32::WideToUtf8(Path)}) && SystemCalls::Delete(Path);
    }

  private:
    bool Pass(const Win32Call& Call) {
        Log.push_back(Call);
        if (const DWORD Error = Fault(Call); Error != 0) {
            ::SetLastError(Error);
            return false;
        }
        return true;
    }
    std::string PathOf(HANDLE File) const {
        const auto Found = Opened_.find(File);
        return Found == Opened_.end() ? std::string() : Found->second;
    }

    std::map<HANDLE, std::string> Opened_;
    win32::ScopedSystemCalls Installed_;
};

}  // namespace quorvex::test
