// The Windows entry of the command-line tool. The arguments are taken as UTF-16 from the
// system and handed on as UTF-8, so file names outside the ANSI code page survive. As Windows
// command-line tools do, the tool expands its own wildcards (cmd and PowerShell pass *.img as
// typed) and answers /? with its help. Standard output is switched to binary mode: lines end
// in LF exactly as on other systems, and a script that compares the output gets the same bytes
// everywhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/exit_status.h"
#include "engine/base/terminal_text.h"
#include "os/command_line_win32.h"
#include "os/utf16_win32.h"
#include "text/command_line.h"
#include "text/path_separators.h"

namespace {

// The files of Pattern's folder whose names match its last part, with the folder as written,
// in the order of their names (the system lists them in the order of its directory). The
// system matches as it does for every program, in any letter case; folders are no images.
std::vector<std::wstring> MatchingFiles(const std::wstring& Pattern) {
    const std::wstring Separators =
        quorvex::win32::Utf8ToWide(std::string(quorvex::WindowsSeparators));
    const std::size_t NameStart = Pattern.find_last_of(Separators) + 1;
    if (Pattern.find_first_of(L"*?") < NameStart) {
        return {};  // only the last part of a path is expanded
    }
    WIN32_FIND_DATAW Found{};
    const HANDLE Search = ::FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (Search == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::vector<std::wstring> Names;
    do {
        if ((Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            Names.emplace_back(Found.cFileName);
        }
    } while (::FindNextFileW(Search, &Found));
    ::FindClose(Search);
    std::sort(Names.begin(), Names.end(), [](const std::wstring& Left, const std::wstring& Right) {
        return ::CompareStringOrdinal(Left.c_str(), static_cast<int>(Left.size()), Right.c_str(),
                                      static_cast<int>(Right.size()), TRUE) == CSTR_LESS_THAN;
    });
    for (std::wstring& Name : Names) {
        Name.insert(0, Pattern, 0, NameStart);
    }
    return Names;
}

// The arguments as the tool reads them, UTF-8: /? is --help, and a file argument with * or ?
// stands for the files it matches. Options are left alone, up to the -- that ends them.
struct Arguments {
    std::vector<std::string> Args;
    std::vector<std::string> Unmatched;  // the patterns that match no file, as given
    std::size_t Files = 0;  // the arguments that are neither options nor patterns, and the
                            // files that the patterns match
};

Arguments ToolArguments(const std::vector<std::wstring>& Wide) {
    Arguments Read;
    std::vector<std::string>& Args = Read.Args;
    bool OptionsEnded = false;
    for (const std::wstring& Arg : Wide) {
        const bool Option = !OptionsEnded && quorvex::IsOption(std::wstring_view(Arg));
        OptionsEnded = OptionsEnded || quorvex::EndsOptions(std::wstring_view(Arg));
        if (Option) {
            Args.push_back(quorvex::win32::WideToUtf8(Arg));
            continue;
        }
        if (!OptionsEnded && Arg == L"/?") {
            Args.emplace_back("--help");
            continue;
        }
        if (Arg.find_first_of(L"*?") == std::wstring::npos) {
            Args.push_back(quorvex::win32::WideToUtf8(Arg));
            ++Read.Files;
            continue;
        }
        // No file's name holds * or ?: a pattern that matches nothing names no file at all.
        const std::vector<std::wstring> Files = MatchingFiles(Arg);
        if (Files.empty()) {
            Read.Unmatched.push_back(quorvex::win32::WideToUtf8(Arg));
        }
        for (const std::wstring& File : Files) {
            Args.push_back(quorvex::win32::WideToUtf8(File));
        }
        Read.Files += Files.size();
    }
    return Read;
}

// Whether the command takes its files by their places (IN OUT, OUT CHIP..., IMAGE CHIP...,
// the chips in lane order): without the files of a pattern that matched nothing, the others
// would stand in the wrong places.
bool TakesFilesByPlace(const std::vector<std::string>& Args) {
    return std::any_of(Args.begin(), Args.end(), [](const std::string& Arg) {
        return Arg == "--join" || Arg == "--swap" || Arg == "--verify" || Arg == "--chips";
    });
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
    const Arguments Read = ToolArguments(quorvex::win32::CommandLineArguments());
    // Each pattern that matched nothing is named, and the run ends with 2; the files of the
    // others are still checked.
    for (const std::string& Pattern : Read.Unmatched) {
        std::cerr << "quorvex-cli: no file matches " << quorvex::EscapeControls(Pattern) << '\n';
    }
    if (!Read.Unmatched.empty() && (Read.Files == 0 || TakesFilesByPlace(Read.Args))) {
        return quorvex::cli::ExitFailure;
    }
    const int Status = quorvex::cli::Run(Read.Args, std::cout, std::cerr);
    std::cout.flush();
    return Read.Unmatched.empty() ? Status : quorvex::cli::ExitFailure;
}
