// quorvex-cli run in-process through its entry, for the tests of its output and exit status.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"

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

// Every command of the tool that writes to standard output, each once, over files that it makes
// in Dir: an image to check, inspect and change, one to split, chips to check and join, and
// free names for the join and the swap.
inline std::vector<std::vector<std::string>> EveryCommand(const TempDir& Dir) {
    const std::string Image = WriteImage(Dir, "tos4.img", MakeImage({}));
    const std::string Split = WriteImage(Dir, "split.img", MakeImage({.Kind = Layout::TwoLane}));
    const std::vector<Bytes> Chips = SplitChips(MakeImage({.Kind = Layout::TwoLane}), 2);
    const std::string Hi = WriteImage(Dir, "c_hi.bin", Chips[0]);
    const std::string Lo = WriteImage(Dir, "c_lo.bin", Chips[1]);
    return {{"--help"},
            {"--version"},
            {"--self-test"},
            {"--check", Image},
            {Image},
            {"--info", Image},
            {"--info", "--json", Image},
            {"--set-country", "de", Image},
            {"--split", Split},
            {"--chips", Hi, Lo},
            {"--join", Dir.File("joined.img"), Hi, Lo},
            {"--swap", Image, Dir.File("swapped.img")}};
}

}  // namespace quorvex::test
