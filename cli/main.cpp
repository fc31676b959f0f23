/*
 * POSIX entry point: once the process start is prepared (status 2 if that fails), the arguments
 * after the program name run against standard output and standard error.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "os/process_start_posix.h"

int main(int argc, char** argv) {
    if (!quorvex::posix::PrepareProcessStart()) {
        return quorvex::cli::ExitFailure;
    }
    const std::vector<std::string> Args(argv + 1, argv + argc);
    return quorvex::cli::Run(Args, std::cout, std::cerr);
}
