// quorvex-cli over a folder of images, as scripts run it: one line per file with --brief,
// nothing but the status with --quiet, and a summary after every run of more than one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

class BatchTest : public ::testing::Test {
  protected:
    const test::TempDir Dir;
    const std::string Correct = test::WriteImage(Dir, "correct.img", test::MakeImage({}));
    const std::string Wrong = test::WriteImage(Dir, "wrong.img", test::MakeImage({.WrongSums = 1}));
    const std::string Refused = test::WriteImage(Dir, "refused.img", Bytes(1000, 7));
    const std::string Unsummed =
        test::WriteImage(Dir, "tos104.img", test::MakeRaw(196608, {0x60, 0x2E, 0x01, 0x04}));
    const std::string Size = "Unsupported file size. Only 512 KB and 256 KB images are supported.";
    const std::string NotTos =
        "This is not a TOS image: a TOS ROM image starts with 60 2E, or 2E 60 when it is "
        "byte-swapped.";
};

TEST_F(BatchTest, BriefIsOneLinePerFileAndTheSummaryCountsThem) {
    const struct {
        std::vector<std::string> Args;
        std::string Out, Summary;
        int Status;
    } Rows[] = {
        {{"--check", "--brief", Correct, Wrong, Refused, Unsummed},
         Correct + ": correct\n" + Wrong + ": wrong\n" + Refused + ": refused: " + Size + "\n" +
             Unsummed + ": refused: " + Size + "\n",
         "quorvex-cli: 4 files: 1 correct, 1 wrong, 2 refused\n",
         2},
        {{"--info", "--brief", Correct, Wrong, Unsummed},
         Correct + ": correct\n" + Wrong + ": wrong\n" + Unsummed + ": unsummed\n",
         "quorvex-cli: 3 files: 1 correct, 1 wrong, 1 unsummed\n",
         1},
        {{"--brief", Correct}, Correct + ": correct\n", "", 0},
        // A dry run tells what the repair would do, and its status is the repair's.
        {{"--brief", "--dry-run", Wrong, Correct},
         Wrong + ": would be repaired\n" + Correct + ": correct\n",
         "quorvex-cli: 2 files: 1 correct, 1 would be repaired\n",
         0},
    };
    for (const auto& Row : Rows) {
        const test::CliRun Run = test::RunCli(Row.Args);
        EXPECT_EQ(Run.Out, Row.Out);
        EXPECT_TRUE(Run.Err.ends_with(Row.Summary)) << Run.Err;
        EXPECT_EQ(Run.Status, Row.Status);
    }
    // A repair is told as one, and the log's form sums up a run too.
    const test::CliRun Repair = test::RunCli({"--brief", Wrong, Correct});
    EXPECT_EQ(Repair.Out, Wrong + ": repaired\n" + Correct + ": correct\n");
    EXPECT_EQ(Repair.Err, "quorvex-cli: 2 files: 1 correct, 1 repaired\n");
    const test::CliRun Logged = test::RunCli({"--check", Correct, Refused});
    EXPECT_NE(Logged.Out.find("CRC is already correct."), std::string::npos);
    EXPECT_TRUE(Logged.Err.ends_with("quorvex-cli: 2 files: 1 correct, 1 refused\n"));
}

TEST_F(BatchTest, QuietTellsTheStatusOnlyAndErrorsOnStandardError) {
    const test::CliRun Run = test::RunCli({"--check", "--quiet", Correct, Wrong, Refused});
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, "quorvex-cli: " + Refused + ": " + Size + "\n" + "quorvex-cli: " + Refused +
                           ": " + NotTos + "\n");
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(test::RunCli({"--check", "-q", Correct}).Status, 0);
    EXPECT_EQ(test::RunCli({"--check", "-q", Wrong}).Status, 1);
    EXPECT_EQ(test::RunCli({"--brief", "--quiet", Correct}).Status, 2);
}

// A refusal is followed, on standard error, by the next step that the file's bytes suggest.
TEST_F(BatchTest, RefusalsSayWhatToDoNext) {
    const struct {
        const char* Name;
        Bytes Content;
        const char* Hint;
    } Rows[] = {
        {"hi.bin", test::MakeRaw(131072, {0x60, 0x2E}),
         "has the size of one chip. Check the chip "},
        {"tos104.img", test::MakeRaw(196608, {0x60, 0x2E, 0x01, 0x04}), "TOS 1.x carries no "},
        {"tos162.img", test::MakeRaw(262144, {0x60, 0x2E, 0x01, 0x62}), "TOS 1.x carries no "},
        {"random.img", test::MakeRaw(262144, {0x12, 0x34}), "This is not a TOS image"},
        {"etos.img", test::WithEmuTosMarker(test::MakeRaw(524288, {0x60, 0x2E, 0x04, 0x04})),
         "EmuTOS keeps no control sum"},
        // Found by the check, not by the file's start: the option that settles it.
        {"book.img", test::MakeImage({.Kind = Layout::StBook, .Minor = 6, .WrongSums = 1}),
         ": --as 256k or --as st-book says which it is.\n"},
    };
    for (const auto& Row : Rows) {
        const std::string Path = test::WriteImage(Dir, Row.Name, Row.Content);
        const test::CliRun Run = test::RunCli({Path});
        EXPECT_EQ(Run.Status, 2);
        EXPECT_NE(Run.Err.find("\nquorvex-cli: " + Path + ": "), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find(Row.Hint), std::string::npos) << Run.Err;
        EXPECT_EQ(Run.Out.find(Row.Hint), std::string::npos);  // the log keeps its own lines
    }
}

// The checks and the descriptions of a batch run side by side, yet tell what each file's alone
// tells, in the files' order: over a generated table of every layout, right and wrong sums,
// byte-swapped files, refusals of every kind, a file given twice and a file that is not there,
// the standard output and error of one run are those of the files taken one at a time, and so
// is the status.
TEST_F(BatchTest, ABatchTellsWhatItsFilesTakenAloneTell) {
    const Layout Kinds[] = {Layout::Tos4, Layout::StBook, Layout::TwoLane, Layout::FourLane};
    const std::uint8_t Minors[] = {4, 6, 6, 6};
    std::vector<std::string> Files;
    for (std::uint32_t K = 0; K < 48; ++K) {
        const std::size_t Kind = K % 4;
        const std::string Name = "image" + std::to_string(K) + ".img";
        Files.push_back(
            test::WriteImage(Dir, Name,
                             test::MakeImage({.Kind = Kinds[Kind],
                                              .Minor = Minors[Kind],
                                              .Swapped = K % 3 == 0,
                                              .WrongSums = K % 5 == 0 ? 1U << (K % 2) : 0U,
                                              .Seed = K + 1})));
    }
    const std::vector<std::string> Others = {
        Refused,
        Unsummed,
        Dir.File("missing.img"),
        Dir.Path().string(),
        Files[7],
        test::WriteImage(Dir, "chip.bin", test::MakeRaw(131072, {0x60, 0x2E})),
        test::WriteImage(Dir, "random.img", test::MakeRaw(262144, {0x12, 0x34}))};
    for (std::size_t K = 0; K < Others.size(); ++K) {
        Files.insert(Files.begin() + static_cast<std::ptrdiff_t>(K * 7 + 3), Others[K]);
    }
    for (const std::vector<std::string>& Options : {std::vector<std::string>{"--check"},
                                                    {"--check", "--brief"},
                                                    {"--info"},
                                                    {"--info", "--json"},
                                                    {"--info", "--brief"}}) {
        std::string Out, Err;
        int Worst = 0;
        for (const std::string& File : Files) {
            std::vector<std::string> Args = Options;
            Args.push_back(File);
            const test::CliRun Alone = test::RunCli(Args);
            Out += Alone.Out;
            Err += Alone.Err;
            Worst = std::max(Worst, Alone.Status);
        }
        std::vector<std::string> Args = Options;
        Args.insert(Args.end(), Files.begin(), Files.end());
        const test::CliRun Batch = test::RunCli(Args);
        EXPECT_EQ(Batch.Out, Out);
        EXPECT_TRUE(Batch.Err.starts_with(Err)) << Batch.Err;
        EXPECT_EQ(Batch.Status, Worst);
    }
}

}  // namespace
}  // namespace quorvex
