#include "os/current_folder_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "os/utf16_win32.h"

namespace quorvex::win32 {

std::string CurrentFolder() {
    // The first call tells the length with the terminator, the second fills it in.
    const DWORD Needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring Directory(Needed, L'\0');
    const DWORD Length = ::GetCurrentDirectoryW(Needed, Directory.data());
    Directory.resize(std::min<DWORD>(Length, Needed));
    return WideToUtf8(Directory);
}

bool EnterFolder(const std::string& Path) {
    return ::SetCurrentDirectoryW(Utf8ToWide(Path).c_str()) != 0;
}

}  // namespace quorvex::win32
