// log.txt on Windows file systems: where it goes. The file itself is written by WriteNewFile
// (engine/new_file.h).
#include <windows.h>

#include <algorithm>
#include <string>

#include "os/utf16_win32.h"
#include "ui/model/log_file.h"

namespace quorvex {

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

}  // namespace quorvex
