/*
 * Splits the process's own wide command line with CommandLineToArgvW and returns the arguments
 * after the program name.
 */
#include "os/command_line_win32.h"

#include <windows.h>
// CommandLineToArgvW needs the types above.
#include <shellapi.h>

#include <memory>

namespace quorvex::win32 {

std::vector<std::wstring> CommandLineArguments() {
    int Count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> Split(
        ::CommandLineToArgvW(::GetCommandLineW(), &Count), &::LocalFree);
    std::vector<std::wstring> Arguments;
    // Starting at 1 skips the program name; a failed split leaves Split null and gives no
    // arguments.
    for (int Index = 1; Split && Index < Count; ++Index) {
        Arguments.emplace_back(Split.get()[Index]);
    }
    return Arguments;
}

}  // namespace quorvex::win32
