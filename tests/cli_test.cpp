// quorvex-cli end to end through its entry: output lines, exit statuses, --check.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/image_builder.h"
#include "tests/temp_files.h"

namespace quorvex {
namespace {

using test::Bytes;

// Everything one in-process run of the tool leaves behind: the exit status and the whole text
// written to each stream. Tests either compare a stream in full or search it for a run of lines.
struct CliRun {
    int Status;
    std::string Out, Err;
};

// Runs the tool's entry with string streams in place of stdout and stderr. Args are only what
// follows the program name: an empty list is a usage error, and image paths come first.
CliRun RunCli(std::vector<std::string> Args) {
    std::ostringstream Out, Err;
    const int Status = cli::Run(Args, Out, Err);
    return {Status, Out.str(), Err.str()};
}

// Each test gets its own temporary folder. Write returns the full path of the file it made, so the
// result goes straight into RunCli's arguments.
class CliTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& Name, const Bytes& Content) {
        return test::WriteImage(Dir, Name, Content);
    }
    static Bytes Read(const std::string& Path) { return test::ReadImage(Path); }

    test::TempDir Dir;
};

// Good and Bad are checked in one run, Good first. Both get their report, and a repaired wrong sum
// still ends with ExitOk.
TEST_F(CliTest, RepairsEachImageInTurnAndGoesOnAfterAnError) {
    const std::string Good = Write("good.img", test::MakeImage({}));
    const std::string Bad = Write("bad.img", test::MakeImage({.WrongSums = 1}));
    const std::string Missing = Dir.File("missing.img");

    CliRun Result = RunCli({Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitOk);
    EXPECT_NE(Result.Out.find("\nCRC is already correct.\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("\nCRC mismatch! Fixing...\nFile successfully updated and saved.\n"),
              std::string::npos);
    // The repair rewrites Bad into exactly the image built without the wrong sum, so nothing but
    // the sum changed.
    EXPECT_EQ(Read(Bad), test::MakeImage({}));

    // A missing file comes first, so the run fails overall, yet it still goes on to Good, whose
    // report follows the open error.
    Result = RunCli({Missing, Good});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // The system's own text follows; its wording differs between systems.
    EXPECT_TRUE(Result.Out.starts_with("Error: Cannot open file \"" + Missing + "\". "))
        << Result.Out;
    EXPECT_NE(Result.Out.find("CRC is already correct."), std::string::npos);
}

TEST_F(CliTest, CheckReportsWrongSumsAndNeverWrites) {
    const Bytes Wrong = test::MakeImage({.Kind = test::Layout::FourLane, .WrongSums = 0b1000});
    const std::string Bad = Write("bad.img", Wrong);
    const std::string Good = Write("good.img", test::MakeImage({.Kind = test::Layout::TwoLane}));

    // Bit 3 of WrongSums (0b1000) breaks the fourth lane of a four-lane image, which the report
    // names as the fourth quarter. A wrong sum under --check gets its own status, not failure.
    CliRun Result = RunCli({"--check", Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitWrongSum);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Fourth quarter!\n"), std::string::npos);
    EXPECT_EQ(Result.Out.find("Fixing"), std::string::npos);
    EXPECT_EQ(Result.Out.find("File successfully updated and saved."), std::string::npos);
    // --check leaves the wrong file byte for byte as it was.
    EXPECT_EQ(Read(Bad), Wrong);

    EXPECT_EQ(RunCli({"--check", Good}).Status, cli::ExitOk);
    // An unreadable image outranks a wrong sum: with both in one run, the status is ExitFailure.
    EXPECT_EQ(RunCli({"--check", Bad, Write("small.img", Bytes(10))}).Status, cli::ExitFailure);
}

TEST_F(CliTest, EveryFailedImageIsNamedOnStandardError) {
    const std::string Good = Write("good.img", test::MakeImage({}));
    // resize_file grows the empty file to 1 << 31 = 2147483648 bytes, so its size alone is refused
    // with the range error.
    const std::string Huge = Write("huge.img", {});
    std::filesystem::resize_file(Huge, std::uintmax_t{1} << 31);
    const std::string Small = Write("small.img", Bytes(10));
    const CliRun Result = RunCli({Good, Huge, Small});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // The stdout line of an image refused before its first line stays as it was.
    EXPECT_NE(Result.Out.find("CRC is already correct.\nError: Range check error\n\nFile name: "
                              "small.img\n"),
              std::string::npos)
        << Result.Out;
    // Stderr gets one line per failed image, in argument order, with the full path after the
    // program name. Good, which passed, adds nothing there.
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Huge + ": Range check error\n" +
                              "quorvex-cli: " + Small +
                              ": Unsupported file size. Only 512 KB and 256 KB images are "
                              "supported.\n");
}

// Names that no file system here would take still reach the log, in the open error.
TEST_F(CliTest, NamesWithControlCharactersArePrintedEscaped) {
    // Neither file exists, so both fail at opening. The first name holds a title sequence closed
    // by BEL, and a newline followed by a forged error line; the second holds a clear-screen
    // sequence.
    const std::string Evil = Dir.File("evil\x1b]0;owned\x07\nError: fake.img");
    const std::string Clear = Dir.File("gone\x1b[2J.img");
    const CliRun Result = RunCli({Evil, Clear});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    for (const std::string& Text : {Result.Out, Result.Err}) {
        EXPECT_EQ(Text.find('\x1b'), std::string::npos);
        EXPECT_EQ(Text.find('\x07'), std::string::npos);
        // One line per image on stderr, two on stdout (the empty line comes only with a file).
        EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 2) << Text;
    }
    // Each control byte becomes \x and two upper-case hex digits, the newline included, so the
    // forged error stays inside the name's own line.
    EXPECT_NE(Result.Out.find("evil\\x1B]0;owned\\x07\\x0AError: fake.img"), std::string::npos)
        << Result.Out;
    EXPECT_NE(Result.Err.find("gone\\x1B[2J.img"), std::string::npos) << Result.Err;
}

TEST_F(CliTest, SelfTestHelpVersionAndUsageErrors) {
    // The self-test prints the CRC of the string 123456789 beside the value it expects.
    EXPECT_EQ(RunCli({"--self-test"}).Out,
              "\nCRC test value for \"123456789\": 31C3 (Expected: 31C3)\n");
    const CliRun Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, cli::ExitOk);
    // rfind with position 0 only matches at the start, so help must begin with the usage line.
    EXPECT_EQ(Help.Out.rfind("Usage: quorvex-cli", 0), 0u);
    EXPECT_EQ(RunCli({"--version"}).Out, "quorvex-cli 1.0.0\n");

    // Each of these is a usage error: no image, --check with no image, an unknown option, and
    // --self-test given an image. None of them writes to stdout, and stderr starts with the
    // program name and holds the usage text on a later line.
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {}, {"--check"}, {"--frobnicate", "x.img"}, {"--self-test", "x.img"}}) {
        const CliRun Result = RunCli(Args);
        EXPECT_EQ(Result.Status, cli::ExitFailure);
        EXPECT_TRUE(Result.Out.empty());
        EXPECT_EQ(Result.Err.rfind("quorvex-cli: ", 0), 0u);
        EXPECT_NE(Result.Err.find("\nUsage: quorvex-cli"), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvex
