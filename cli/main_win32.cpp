// The Windows entry of the command-line tool. The arguments are taken as UTF-16 from the
// system and handed on as UTF-8, so file names outside the ANSI code page survive. Standard
// output is switched to binary mode: lines end in LF exactly as on other systems, and a
// script that compares the output gets the same bytes everywhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// CommandLineToArgvW needs the types above.
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "os/utf16_win32.h"

namespace {

std::vector<std::string> Utf8Arguments() {
    int Count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> Wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &Count), &::LocalFree);
    std::vector<std::string> Args;
    for (int Index = 1; Wide && Index < Count; ++Index) {
        Args.push_back(quorvex::win32::WideToUtf8(Wide.get()[Index]));
    }
    return Args;
}

// The output is UTF-8; a console is told so for the run and given its own code page back.
class ConsoleUtf8 {
  public:
    ConsoleUtf8() : Previous_(::GetConsoleOutputCP()) {
        if (Previous_ != 0) {
            ::SetConsoleOutputCP(CP_UTF8);
        }
    }
    ~ConsoleUtf8() {
        if (Previous_ != 0) {
            ::SetConsoleOutputCP(Previous_);
        }
    }
    ConsoleUtf8(const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

  private:
    UINT Previous_;
};

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const ConsoleUtf8 Console;
    const std::vector<std::string> Args = Utf8Arguments();
    const int Status = quorvex::cli::Run(Args, std::cout, std::cerr);
    std::cout.flush();
    return Status;
}
