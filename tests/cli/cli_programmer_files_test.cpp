// Chip files as a programmer's software writes them, Intel HEX and S-records, read by --join,
// --chips and --verify by their content; a record that cannot be trusted refuses the file with
// its line, and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "engine/chips/programmer_files.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

std::string WriteAs(const test::TempDir& Dir, const std::string& Name, const Bytes& Chip,
                    ChipFileFormat Format) {
    return test::WriteImage(Dir, Name, ProgrammerFile(Chip, Format));
}

TEST(ProgrammerFileChips, JoinChipsAndVerifyReadTheRecordsAsTheChip) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::FourLane});
    const std::string ImagePath = test::WriteImage(Dir, "t.img", Image);
    const std::vector<Bytes> Chips = SplitChips(Image, 4);
    // Each format, and all of them in one set.
    const std::vector<std::vector<ChipFileFormat>> Sets{
        {4, ChipFileFormat::IntelHex},
        {4, ChipFileFormat::SRecords},
        {ChipFileFormat::IntelHex, ChipFileFormat::Binary, ChipFileFormat::SRecords,
         ChipFileFormat::IntelHex}};
    for (const std::vector<ChipFileFormat>& Formats : Sets) {
        std::vector<std::string> Paths;
        for (std::size_t K = 0; K < 4; ++K) {
            Paths.push_back(WriteAs(Dir, "t_" + std::to_string(K) + ChipFileExtension(Formats[K]),
                                    Chips[K], Formats[K]));
        }
        std::vector<std::string> Join{"--join", "--force", Dir.File("joined.img")};
        Join.insert(Join.end(), Paths.begin(), Paths.end());
        EXPECT_EQ(test::RunCli(Join).Status, 0);
        EXPECT_EQ(test::ReadImage(Dir.File("joined.img")), Image);
        std::vector<std::string> Check{"--chips"};
        Check.insert(Check.end(), Paths.begin(), Paths.end());
        EXPECT_EQ(test::RunCli(Check).Status, 0);
        std::vector<std::string> Verify{"--verify", "--brief", ImagePath};
        Verify.insert(Verify.end(), Paths.begin(), Paths.end());
        EXPECT_EQ(test::RunCli(Verify).Out, ImagePath + ": identical\n");
    }
}

TEST(ProgrammerFileChips, ABadRecordRefusesTheFileWithItsLineAndNothingIsWritten) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::vector<Bytes> Chips = SplitChips(Image, 2);
    const std::string Hi = WriteAs(Dir, "t_hi.hex", Chips[0], ChipFileFormat::IntelHex);
    Bytes Lo = ProgrammerFile(Chips[1], ChipFileFormat::IntelHex);
    Lo[45 * 2 + 9] ^= 0x01;  // a data digit of the third record
    const std::string LoPath = test::WriteImage(Dir, "t_lo.hex", Lo);
    const std::set<std::string> Before = test::FileNames(Dir.Path());
    const test::CliRun Join = test::RunCli({"--join", Dir.File("out.img"), Hi, LoPath});
    EXPECT_EQ(Join.Status, 2);
    EXPECT_NE(Join.Out.find("Line 3 of t_lo.hex: its checksum is "), std::string::npos) << Join.Out;
    EXPECT_EQ(test::FileNames(Dir.Path()), Before);
    EXPECT_EQ(test::RunCli({"--verify", test::WriteImage(Dir, "t.img", Image), Hi, LoPath}).Status,
              2);

    // The records of a chip file are no place for a repair to write a sum.
    const std::string GoodLo = WriteAs(Dir, "t_lo.hex", Chips[1], ChipFileFormat::IntelHex);
    const test::CliRun Repair = test::RunCli({"--chips", "--repair", Hi, GoodLo});
    EXPECT_EQ(Repair.Status, 2);
    EXPECT_NE(Repair.Out.find("t_hi.hex holds Intel HEX, whose records a repair does not write"),
              std::string::npos)
        << Repair.Out;
}

}  // namespace
}  // namespace quorvex
