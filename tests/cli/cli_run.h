// quorvex-cli run in-process through its entry, for the tests of its output and exit status.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace quorvex::test {

struct CliRun {
    int Status;
    std::string Out, Err;
};

inline CliRun RunCli(const std::vector<std::string>& Args) {
    std::ostringstream Out, Err;
    const int Status = cli::Run(Args, Out, Err);
    return {Status, Out.str(), Err.str()};
}

}  // namespace quorvex::test
