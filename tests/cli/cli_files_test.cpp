// What quorvex-cli takes as files: one file in two places of a run is refused, however it is
// named; no output replaces an input; chip names that give another order are refused; a sum
// over every chip names none of them.
#include <gtest/gtest.h>

#include <filesystem>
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
using test::RunCli;
namespace fs = std::filesystem;

// Each test gets its own fresh Dir, so names written by one test never show up in another test's
// Names(); the helpers below all work inside that folder.
class CliFilesTest : public ::testing::Test {
  protected:
    // Writes the Count contents that SplitChipSet gives under the Count names that ChipFileNames
    // gives, pairing them by index, and returns the paths in that same order.
    std::vector<std::string> WriteChips(const std::string& Stem, const Bytes& Image,
                                        std::size_t Count) {
        const std::vector<Bytes> Contents = SplitChipSet(Image, Count);
        const std::vector<std::string> Names = ChipFileNames(Stem, Count);
        std::vector<std::string> Paths;
        for (std::size_t K = 0; K < Count; ++K) {
            Paths.push_back(test::WriteImage(Dir, Names[K], Contents[K]));
        }
        return Paths;
    }
    // The same file through another path: the folder, "." and the name.
    std::string Again(const std::string& Path) const {
        return (Dir.Path() / "." / fs::path(Path).filename()).string();
    }
    std::set<std::string> Names() const { return test::FileNames(Dir.Path()); }

    test::TempDir Dir;
};

// B[2] is given a second time, both by the same string and by the "." spelling. Each command must
// refuse with status 2 and name both spellings, before anything is written.
TEST_F(CliFilesTest, OneFileInTwoPlacesOfARunIsRefusedAndNothingIsWritten) {
    const std::vector<std::string> B =
        WriteChips("b", test::MakeImage({.Kind = Layout::FourLane}), 4);
    const std::string Out = Dir.File("out.img");
    const std::set<std::string> Before = Names();
    // Runs each command once with the identical path and once with the path spelled another way.
    for (const std::string& Twice : {B[2], Again(B[2])}) {
        SCOPED_TRACE(Twice);
        for (const std::vector<std::string>& Args :
             std::vector<std::vector<std::string>>{{"--chips", B[0], B[1], B[2], Twice},
                                                   {"--chips", "--repair", B[0], B[1], B[2], Twice},
                                                   {"--join", Out, B[0], B[1], B[2], Twice}}) {
            const test::CliRun Result = RunCli(Args);
            EXPECT_EQ(Result.Status, 2);
            EXPECT_NE(Result.Out.find("Error: \"" + Twice + "\" is the same file as \"" + B[2] +
                                      "\": each file is given once."),
                      std::string::npos)
                << Result.Out;
            // Nothing is written, so no output file appears and no temporary is left behind
            // either.
            EXPECT_EQ(Names(), Before);
        }
    }
    const std::string Image =
        test::WriteImage(Dir, "a.img", test::MakeImage({.Kind = Layout::TwoLane}));
    // A split given the same image twice must refuse it. No chip of a.img may appear among the
    // names.
    const test::CliRun Split = RunCli({"--split", Image, Again(Image)});
    EXPECT_EQ(Split.Status, 2);
    EXPECT_NE(Split.Out.find("is the same file as"), std::string::npos) << Split.Out;
    EXPECT_EQ(Names(),
              (std::set<std::string>{"a.img", "b_0.bin", "b_1.bin", "b_2.bin", "b_3.bin"}));
}

// Running twice, with and without --force, shows that --force does not let an output overwrite an
// input. The reads at the end prove that both inputs kept their bytes.
TEST_F(CliFilesTest, AnOutputThatIsAnInputIsRefusedWithOrWithoutForce) {
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::vector<std::string> P = WriteChips("p", Image, 2);
    const std::string In = test::WriteImage(Dir, "in.img", Image);
    for (const bool Force : {false, true}) {
        // Args is taken by value, so appending --force changes only this run's copy and not the
        // list.
        for (std::vector<std::string> Args : std::vector<std::vector<std::string>>{
                 {"--join", Again(P[0]), P[0], P[1]}, {"--swap", In, Again(In)}}) {
            if (Force) {
                Args.push_back("--force");
            }
            const test::CliRun Result = RunCli(Args);
            EXPECT_EQ(Result.Status, 2) << Args[0];
            EXPECT_NE(Result.Err.find("It is one of the files this run reads"), std::string::npos)
                << Result.Err;
        }
    }
    EXPECT_EQ(test::ReadImage(P[0]), SplitChips(Image, 2)[0]);
    EXPECT_EQ(test::ReadImage(In), Image);
}

TEST_F(CliFilesTest, ChipNamesThatGiveAnotherOrderAreRefused) {
    // TOS 1.x has no sum, so only the names can tell a scrambled six-chip join.
    Bytes Tos1 = test::MakeRaw(SixChipImageSize, {0x60, 0x2E, 0x01, 0x04});
    const std::vector<std::string> T = WriteChips("t", Tos1, SixChipCount);
    const std::vector<std::string> Q =
        WriteChips("q", test::MakeImage({.Kind = Layout::TwoLane}), 2);
    const std::string Out = Dir.File("out.img");
    // Order is the order the error must suggest: the same files, sorted by name and joined by
    // single spaces.
    const struct {
        std::vector<std::string> Args;
        std::string Order;
    } Rows[] = {
        {{"--join", Out, T[0], T[1], T[4], T[5], T[2], T[3]},
         T[0] + " " + T[1] + " " + T[2] + " " + T[3] + " " + T[4] + " " + T[5]},
        {{"--chips", Q[1], Q[0]}, Q[0] + " " + Q[1]},
        {{"--join", Out, Q[1], Q[0], "--force"}, Q[0] + " " + Q[1]},
    };
    for (const auto& Row : Rows) {
        const test::CliRun Result = RunCli(Row.Args);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_NE((Result.Out + Result.Err)
                      .find("The names of the chips give them another order: give them as " +
                            Row.Order + "."),
                  std::string::npos)
            << Result.Out << Result.Err;
        // The refusal comes before any output exists, even in the row that has --force.
        EXPECT_FALSE(fs::exists(Out));
    }
}

TEST_F(CliFilesTest, AWrongSumOverEveryChipNamesNoChipAndARepairEndsWithoutBlame) {
    const Bytes Wrong = test::MakeImage({.Kind = Layout::Tos4, .WrongSums = 1});
    const std::vector<std::string> T = WriteChips("t", Wrong, 2);
    test::CliRun Result = RunCli({"--chips", T[0], T[1]});
    // Status 1 here, rather than the 2 used for refused runs, marks a run that read its chips but
    // found a wrong sum.
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Out.find("Wrong sum in chip file"), std::string::npos) << Result.Out;
    EXPECT_NE(Result.Out.find("\nCRC mismatch!\nThe wrong sum covers every chip, so it cannot tell "
                              "which chip is bad.\nquorvex-cli --verify IMAGE CHIP... compares "
                              "each chip with the image they were burnt from.\n"),
              std::string::npos)
        << Result.Out;

    const std::vector<std::string> L =
        WriteChips("l", test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b10}), 2);
    Result = RunCli({"--chips", "--repair", L[0], L[1]});
    EXPECT_EQ(Result.Status, 0);
    // Checking the end of the output shows the success line is the last one, with no line blaming
    // a chip after it.
    EXPECT_TRUE(Result.Out.ends_with("File successfully updated and saved.\n")) << Result.Out;
}

}  // namespace
}  // namespace quorvex
