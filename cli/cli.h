// The command-line front end: the operation log on standard output, one line each.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace quorvex::cli {

enum ExitStatus : int {
    ExitOk = 0,
    ExitWrongSum = 1,  // --check found a wrong sum and no image failed, or --self-test a wrong pass
    ExitFailure = 2,   // an image ended with an error, or the command line was wrong
};

// Args are the arguments after the program name, UTF-8.
int Run(std::span<const std::string> Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvex::cli
