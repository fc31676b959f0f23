/*
 * Turns the arguments after the program's name into a WindowArguments, keeping files in the order
 * given, setting the help and version flags, or stopping at the first unknown option.
 */
#include "ui/qt/window_arguments.h"

#include <string_view>

#include "text/command_line.h"

namespace quorvex {

WindowArguments ParseWindowArguments(std::span<const std::string> Args) {
    WindowArguments Result;
    bool OptionsEnded = false;
    for (const std::string& Arg : Args) {
        // Once EndsOptions has matched an argument, every later one is a file, whatever it looks
        // like.
        if (OptionsEnded || !IsOption(std::string_view(Arg))) {
            Result.Files.push_back(Arg);
        } else if (EndsOptions(std::string_view(Arg))) {
            OptionsEnded = true;
        } else if (Arg == "--help" || Arg == "-h") {
            Result.Help = true;
        } else if (Arg == "--version") {
            Result.Version = true;
        } else {
            Result.Problem = "unknown option '" + Arg + "'";
            return Result;
        }
    }
    return Result;
}

}  // namespace quorvex
