// The card: every split says for each chip file where it goes, in its lines and with --json;
// --info names the machines a TOS is for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// Each row builds an image, runs --split with the row's options and checks that every listed line
// appears in the output. Lines are searched as substrings in any order, so a row may list only the
// start of a line, as the second word-wide TOS 3.06 line does.
TEST(Card, EverySplitSaysWhereEachChipFileGoes) {
    // Name labels the row in failure traces, Spec builds the image, Options go between --split and
    // the image path, and Lines are the texts expected somewhere in the output.
    const struct {
        const char* Name;
        test::ImageSpec Spec;
        std::vector<std::string> Options;
        std::vector<std::string> Lines;
    } Splits[] = {
        {"TOS 2.06",
         {.Kind = Layout::TwoLane, .Minor = 6},
         {},
         {"Where each chip file goes, for the STE and Mega STE (an ST or Mega ST only with an "
          "adapter that decodes 0xE00000):",
          "t_hi.bin: chip HI, the even bytes, on D15-D8; fits a 27C010.",
          "t_lo.bin: chip LO, the odd bytes, on D7-D0; fits a 27C010."}},
        {"TOS 3.06 in a 27C020 each",
         {.Kind = Layout::FourLane, .Minor = 6},
         {"--chip-size", "27C020"},
         {"Where each chip file goes, for the TT:",
          "t_0.bin: chip 0, bytes 0, 4, 8, ..., on D31-D24; fits a 27C020 or 27C2001.",
          "t_3.bin: chip 3, bytes 3, 7, 11, ..., on D7-D0; fits a 27C020 or 27C2001."}},
        {"TOS 3.06 word-wide",
         {.Kind = Layout::FourLane, .Minor = 6},
         {"--chip-size", "29F800", "--byte-order", "low-high"},
         {"t_d31-d16.bin: byte lanes 0 and 1 as 16-bit words, on D31-D16, in Low-High order (low "
          "byte first); fits a 27C800 or 29F800.",
          "t_d15-d0.bin: byte lanes 2 and 3 as 16-bit words, on D15-D0, in Low-High order"}},
        {"TOS 4.04 word-wide",
         {.Kind = Layout::Tos4},
         {"--chip-size", "27C4096", "--byte-order", "high-low"},
         {"Where each chip file goes, for the Falcon:",
          "t_d15-d0.bin: the whole image as 16-bit words, on D15-D0, in High-Low order (high "
          "byte first); fits a 27C4096, 27C400 or 29F400."}},
    };
    for (const auto& Split : Splits) {
        SCOPED_TRACE(Split.Name);
        const test::TempDir Dir;
        std::vector<std::string> Args{"--split"};
        // The row's options come before the image path, which is always the last argument.
        Args.insert(Args.end(), Split.Options.begin(), Split.Options.end());
        Args.push_back(test::WriteImage(Dir, "t.img", test::MakeImage(Split.Spec)));
        const test::CliRun Run = test::RunCli(Args);
        // No row asks for wrong sums, so each split must end with status 0; the output is printed
        // if it does not.
        EXPECT_EQ(Run.Status, 0) << Run.Out;
        for (const std::string& Line : Split.Lines) {
            EXPECT_NE(Run.Out.find(Line), std::string::npos) << Line << "\n" << Run.Out;
        }
    }
}

// One run splits a correct TOS 3.06 image and one with a wrong sum. With --json each image gets a
// line holding one JSON object, in the order the paths were given.
TEST(Card, SplitJsonGivesOneObjectPerImageAndInfoTheMachines) {
    const test::TempDir Dir;
    const std::string Image =
        test::WriteImage(Dir, "t.img", test::MakeImage({.Kind = Layout::FourLane, .Minor = 6}));
    const std::string Wrong = test::WriteImage(
        Dir, "w.img", test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 1}));
    const test::CliRun Run = test::RunCli({"--split", "--json", "--chip-size", "27C4096",
                                           "--byte-order", "high-low", Image, Wrong});
    // Status 1 here because the second image is refused while the first is split.
    EXPECT_EQ(Run.Status, 1);
    const std::size_t Break = Run.Out.find('\n');
    const test::JsonValue Split = test::ParseJson(Run.Out.substr(0, Break));
    EXPECT_EQ(Split.Keys, (std::vector<std::string>{"file", "status", "chips"}));
    EXPECT_EQ(Split["status"].Text, "correct");
    // Four byte lanes taken as 16-bit words make two chip files; Items[1] is the one on D15-D0,
    // which carries lanes 2 and 3.
    ASSERT_EQ(Split["chips"].Items.size(), 2u);
    const test::JsonValue& Chip = Split["chips"].Items[1];
    EXPECT_EQ(Chip.Keys, (std::vector<std::string>{"file", "size", "lanes", "data_lines",
                                                   "byte_order", "fits"}));
    EXPECT_EQ(Chip["size"].Number, 524288);
    EXPECT_EQ(Chip["lanes"].Items.size(), 2u);
    EXPECT_EQ(Chip["lanes"].Items[0].Number, 2);
    EXPECT_EQ(Chip["data_lines"].Text, "D15-D0");
    EXPECT_EQ(Chip["byte_order"].Text, "high-low");
    EXPECT_EQ(Chip["fits"].Items[0].Text, "27C4096");
    // The text after the first newline is the refused image's object, whose chips list must be
    // empty.
    const test::JsonValue Refused = test::ParseJson(Run.Out.substr(Break + 1));
    EXPECT_EQ(Refused["status"].Text, "wrong");
    EXPECT_TRUE(Refused["chips"].Items.empty());

    // --info reads the same image: its JSON names TT first among the machines, and the plain
    // output has a line of its own reading Machines: TT.
    const test::CliRun Info = test::RunCli({"--info", "--json", Image});
    EXPECT_EQ(test::ParseJson(Info.Out.substr(0, Info.Out.find('\n')))["machines"].Items[0].Text,
              "TT");
    EXPECT_NE(test::RunCli({"--info", Image}).Out.find("\nMachines: TT\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
