// The window program's command line: image files to check at start, or a request for the help
// or the version, which are answered without a window and without a display.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

inline constexpr std::string_view WindowUsage =
    "Usage: quorvex [IMAGE...]\n"
    "       quorvex --help | --version\n"
    "\n"
    "Opens the window that checks the CRC-16 control sums of 256 KB and 512 KB TOS ROM\n"
    "images and repairs wrong sums in place, logging every step. Each IMAGE is checked\n"
    "when the window opens, in the order given, as if chosen with \"Check and fix CRC\";\n"
    "the folder of the last one becomes the current directory, where \"Save Memo to\n"
    "file\" writes log.txt. Files dropped on the window are checked the same way.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "  --         take every argument after it as an IMAGE\n"
    "\n"
    "quorvex-cli does the same in a terminal, and splits and joins chip files.\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when there is no display to show\n"
    "it on, 2 when the command line was wrong.\n";

struct WindowArguments {
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Files;  // in the order given
    std::string Problem;             // why the command line is wrong; empty when it is not
};

// Args are the arguments after the program's name.
WindowArguments ParseWindowArguments(std::span<const std::string> Args);

}  // namespace quorvex
