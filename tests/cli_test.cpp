// quorvex-cli end to end through its entry: output lines, exit statuses, --check.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/image_builder.h"
#include "tests/temp_files.h"

namespace quorvex {
namespace {

using test::Bytes;

struct CliRun {
    int Status;
    std::string Out, Err;
};

CliRun RunCli(std::vector<std::string> Args) {
    std::ostringstream Out, Err;
    const int Status = cli::Run(Args, Out, Err);
    return {Status, Out.str(), Err.str()};
}

class CliTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& Name, const Bytes& Content) {
        return test::WriteImage(Dir, Name, Content);
    }
    static Bytes Read(const std::string& Path) { return test::ReadImage(Path); }

    test::TempDir Dir;
};

TEST_F(CliTest, RepairsEachImageInTurnAndGoesOnAfterAnError) {
    const std::string Good = Write("good.img", test::MakeImage({}));
    const std::string Bad = Write("bad.img", test::MakeImage({.WrongSums = 1}));
    const std::string Missing = Dir.File("missing.img");

    CliRun Result = RunCli({Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitOk);
    EXPECT_NE(Result.Out.find("\nCRC is already correct.\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("\nCRC mismatch! Fixing...\nFile successfully updated and saved.\n"),
              std::string::npos);
    EXPECT_EQ(Read(Bad), test::MakeImage({}));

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

    CliRun Result = RunCli({"--check", Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitWrongSum);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Fourth quarter!\n"), std::string::npos);
    EXPECT_EQ(Result.Out.find("Fixing"), std::string::npos);
    EXPECT_EQ(Result.Out.find("File successfully updated and saved."), std::string::npos);
    EXPECT_EQ(Read(Bad), Wrong);

    EXPECT_EQ(RunCli({"--check", Good}).Status, cli::ExitOk);
    EXPECT_EQ(RunCli({"--check", Bad, Write("small.img", Bytes(10))}).Status, cli::ExitFailure);
}

TEST_F(CliTest, SelfTestHelpVersionAndUsageErrors) {
    EXPECT_EQ(RunCli({"--self-test"}).Out,
              "\nCRC test value for \"123456789\": 31C3 (Expected: 31C3)\n");
    const CliRun Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, cli::ExitOk);
    EXPECT_EQ(Help.Out.rfind("Usage: quorvex-cli", 0), 0u);
    EXPECT_EQ(RunCli({"--version"}).Out, "quorvex-cli 1.0.0\n");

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
