// What quorvex-cli's exit status says of a run.
#pragma once

namespace quorvex::cli {

enum ExitStatus : int {
    ExitOk = 0,
    ExitWrongSum = 1,  // --check found a wrong sum and no image failed, or --self-test a wrong pass
    ExitFailure = 2,   // an image ended with an error, or the command line was wrong
};

}  // namespace quorvex::cli
