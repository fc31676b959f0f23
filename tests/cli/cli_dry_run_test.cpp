// --dry-run: every writing command does all it does up to its first write, says what it would
// write, writes nothing, and ends as the real run then ends.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// Every name in Dir with its bytes.
std::map<std::string, std::string> Snapshot(const test::TempDir& Dir) {
    std::map<std::string, std::string> Files;
    for (const std::string& Name : test::FileNames(Dir.Path())) {
        Files[Name] = test::ReadBytes(Dir.Path() / Name);
    }
    return Files;
}

TEST(DryRun, EveryWritingCommandWritesNothingAndEndsAsTheRealRun) {
    const test::TempDir Dir;
    const std::string Wrong = test::WriteImage(
        Dir, "wrong.img", test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b0100}));
    const std::string Right = test::WriteImage(
        Dir, "right.img",
        test::MakeImage({.Kind = Layout::TwoLane, .Header = test::HeaderFields{.Conf = 0x0003}}));
    const std::vector<Bytes> Chips =
        SplitChips(test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 1}), 2);
    const std::string Hi = test::WriteImage(Dir, "c_hi.bin", Chips[0]);
    const std::string Lo = test::WriteImage(Dir, "c_lo.bin", Chips[1]);
    const struct {
        std::vector<std::string> Args;
        std::string Says;  // a part of the dry run's line
    } Rows[] = {
        {{Wrong}, "Dry run: would write "},
        {{"--set-country", "fr", Right},
         "Dry run: os_conf would become 0005 (it is 0003) at offset 28."},
        {{"--set-video", "60Hz", Right}, "Dry run: os_conf would become 0004 (it is 0005)"},
        {{"--chips", "--repair", Hi, Lo}, "Dry run: would write "},
        {{"--split", Right},
         "Dry run: would write chip HI (even bytes) to " + Dir.File("right_hi.bin") +
             " (131072 bytes, new)."},
        {{"--split", "--force", "--chip-size", "27C2001", Right},
         "Dry run: would write chip LO (odd bytes) to " + Dir.File("right_lo.bin") +
             " (262144 bytes, replacing the file there), for a 27C020: the 128 KB chip twice."},
        {{"--join", Dir.File("joined.img"), Hi, Lo},
         "Dry run: would write the 2 chips joined into " + Dir.File("joined.img") +
             " (262144 bytes, new)."},
        {{"--swap", Right, Dir.File("swapped.img")}, "(262144 bytes, new)."},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Args[0]);
        const auto Before = Snapshot(Dir);
        std::vector<std::string> Dry = Row.Args;
        Dry.insert(Dry.begin(), "--dry-run");
        const test::CliRun Said = test::RunCli(Dry);
        EXPECT_NE(Said.Out.find(Row.Says), std::string::npos) << Said.Out << Said.Err;
        EXPECT_TRUE(Snapshot(Dir) == Before);
        const test::CliRun Done = test::RunCli(Row.Args);
        EXPECT_EQ(Said.Status, Done.Status);
        EXPECT_TRUE(Snapshot(Dir) != Before) << Done.Out;
    }
}

// What the dry run says it would write is what the repair writes.
TEST(DryRun, TheSumBytesItNamesAreTheOnesTheRepairWrites) {
    const test::TempDir Dir;
    const std::string Wrong = test::WriteImage(
        Dir, "wrong.img", test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b0100}));
    const test::CliRun Said = test::RunCli({"-n", Wrong});
    std::smatch Found;
    ASSERT_TRUE(std::regex_search(
        Said.Out, Found,
        std::regex("would write ([0-9A-F]{2}) at offset (\\d+) \\(0x[0-9A-F]+\\) and ([0-9A-F]{2}) "
                   "at offset (\\d+) \\(0x[0-9A-F]+\\) into wrong\\.img; nothing was written\\.")))
        << Said.Out;
    EXPECT_EQ(test::RunCli({Wrong}).Status, 0);
    const Bytes After = test::ReadImage(Wrong);
    EXPECT_EQ(After[std::stoul(Found[2])], std::stoul(Found[1], nullptr, 16));
    EXPECT_EQ(After[std::stoul(Found[4])], std::stoul(Found[3], nullptr, 16));
    EXPECT_EQ(std::stoul(Found[2]), 0x7FFFAu);  // the third lane's sum, and nothing else
    EXPECT_EQ(test::RunCli({"--check", "-n", Wrong}).Status, 2);  // a check writes nothing anyway
}

// The dry run prints the plan of the real run: each file and the offsets in it, a copy's sums
// at the copy's offsets and a chip's at the chip's own; --brief and the summary say what would
// be done.
TEST(DryRun, NamesEachFileAndItsOwnOffsetsAndSaysWhatWouldBeDone) {
    const test::TempDir Dir;
    const Bytes Wrong = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b11});
    Bytes Doubled = Wrong;
    Doubled.insert(Doubled.end(), Wrong.begin(), Wrong.end());
    const std::string Twice = test::WriteImage(Dir, "twice.img", Doubled);
    const std::vector<Bytes> Chips = SplitChips(Wrong, 2);
    const std::string Hi = test::WriteImage(Dir, "c_hi.bin", Chips[0]);
    const std::string Lo = test::WriteImage(Dir, "c_lo.bin", Chips[1]);

    const test::CliRun Copies = test::RunCli({"-n", Twice});
    EXPECT_NE(Copies.Out.find(" at offset 262140 (0x3FFFC)"), std::string::npos) << Copies.Out;
    EXPECT_NE(Copies.Out.find(" at offset 524284 (0x7FFFC)"), std::string::npos) << Copies.Out;
    EXPECT_NE(Copies.Out.find(" into twice.img; nothing was written."), std::string::npos);

    // Each chip's sum stands in its own last two bytes.
    const test::CliRun ChipRun = test::RunCli({"-n", "--chips", "--repair", Hi, Lo});
    for (const char* Chip : {"c_hi.bin", "c_lo.bin"}) {
        const std::regex Line(std::string("Dry run: would write [0-9A-F]{2} [0-9A-F]{2} at offset "
                                          "131070 \\(0x1FFFE\\) into ") +
                              Chip + "; nothing was written\\.");
        EXPECT_TRUE(std::regex_search(ChipRun.Out, Line)) << ChipRun.Out;
    }

    const test::CliRun Brief = test::RunCli({"-n", "--brief", Twice, Hi});
    EXPECT_NE(Brief.Out.find(Twice + ": would be repaired\n"), std::string::npos) << Brief.Out;
    EXPECT_NE(Brief.Err.find("2 files: 1 would be repaired, 1 refused"), std::string::npos)
        << Brief.Err;
    EXPECT_EQ(test::ReadImage(Twice), Doubled);
}

// A join tells the check of what the chips make from the bytes it joined, in the dry run as in
// the real run: the same lines but for the one that says what is or would be written, whatever
// the check finds, a refusal included.
TEST(DryRun, AJoinSaysTheLinesOfTheRealRun) {
    const test::TempDir Dir;
    Bytes NoTos(262144, 0x11);  // in the machine's byte order, but no image the check takes
    NoTos[0] = 0x60;
    NoTos[1] = 0x2E;
    const struct {
        const char* Stem;
        Bytes Image;
    } Sets[] = {
        {"right", test::MakeImage({.Kind = Layout::FourLane})},
        {"wrong", test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b10})},
        {"none", NoTos},
    };
    for (const auto& Set : Sets) {
        SCOPED_TRACE(Set.Stem);
        std::vector<std::string> Args{"--join", Dir.File(std::string(Set.Stem) + ".img")};
        const std::vector<Bytes> Chips = SplitChips(Set.Image, 2);
        const std::vector<std::string> Names = ChipFileNames(Set.Stem, Chips.size());
        for (std::size_t K = 0; K < Chips.size(); ++K) {
            Args.push_back(test::WriteImage(Dir, Names[K], Chips[K]));
        }
        std::vector<std::string> Dry = Args;
        Dry.insert(Dry.begin(), "--dry-run");
        const test::CliRun Said = test::RunCli(Dry);
        const test::CliRun Done = test::RunCli(Args);
        EXPECT_EQ(Said.Status, Done.Status);
        EXPECT_EQ(Said.Err, Done.Err);
        const std::string Written =
            std::to_string(Chips.size()) + " chips joined into " + Args[1] + ".\n";
        const std::string WouldWrite = "Dry run: would write the " + std::to_string(Chips.size()) +
                                       " chips joined into " + Args[1] + " (" +
                                       std::to_string(Set.Image.size()) + " bytes, new).\n";
        std::string Told = Done.Out;
        ASSERT_NE(Told.find(Written), std::string::npos) << Told;
        Told.replace(Told.find(Written), Written.size(), WouldWrite);
        EXPECT_EQ(Said.Out, Told);
        EXPECT_NE(Done.Out.find("File name: " + std::string(Set.Stem) + ".img\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace quorvex
