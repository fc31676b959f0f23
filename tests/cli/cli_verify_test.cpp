// --verify: read-back faults built from one image, each with its line, its diagnosis and its
// JSON; nothing is ever written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/chips.h"
#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

struct Fault {
    const char* Name;
    Layout Kind;
    std::size_t Count;                                         // chips, or 1 for a whole read-back
    std::vector<Bytes> (*ReadBack)(std::vector<Bytes> Chips);  // from the right chips
    std::size_t Bad;                                           // the chip (lane) the row looks at
    const char* Line;                                          // a part of its text line
    const char* Kind_;      // the diagnosis' kind in JSON, or nullptr for none
    const char* FaultLine;  // the line at fault in JSON, or nullptr
    int Exit;
};

std::vector<Bytes> Unchanged(std::vector<Bytes> Chips) {
    return Chips;
}
std::vector<Bytes> OneByteOffInLo(std::vector<Bytes> Chips) {
    Chips[1][1234] ^= 0x21;
    return Chips;
}
std::vector<Bytes> D3StuckLowInChip2(std::vector<Bytes> Chips) {
    for (std::uint8_t& Byte : Chips[2]) {
        Byte &= static_cast<std::uint8_t>(~0x08);
    }
    return Chips;
}
std::vector<Bytes> A16StuckLowInLo(std::vector<Bytes> Chips) {
    Bytes& Lo = Chips[1];
    std::copy(Lo.begin(), Lo.begin() + 65536, Lo.begin() + 65536);
    return Chips;
}
std::vector<Bytes> BlankLo(std::vector<Bytes> Chips) {
    Chips[1].assign(Chips[1].size(), 0xFF);
    return Chips;
}
std::vector<Bytes> Exchanged(std::vector<Bytes> Chips) {
    std::swap(Chips[0], Chips[1]);
    return Chips;
}
std::vector<Bytes> Reversed(std::vector<Bytes> Chips) {
    std::reverse(Chips.begin(), Chips.end());
    return Chips;
}
std::vector<Bytes> ByteSwapped(std::vector<Bytes> Chips) {
    test::SwapPairs(Chips[0]);
    return Chips;
}
std::vector<Bytes> SmallerLo(std::vector<Bytes> Chips) {
    Chips[1].resize(65536);
    return Chips;
}

const Fault Faults[] = {
    {"identical", Layout::TwoLane, 2, Unchanged, 1, "Chip LO, r_lo.bin: identical.", nullptr,
     nullptr, 0},
    {"one byte off", Layout::TwoLane, 2, OneByteOffInLo, 1,
     "Chip LO, r_lo.bin: 1 byte differs; the first at 0x004D2 (image 0x009A5)", nullptr, nullptr,
     1},
    {"D3 stuck at 0", Layout::FourLane, 4, D3StuckLowInChip2, 2,
     "Diagnosis of chip 2: data line D3 stuck at 0: all ", "data_line", "D3", 1},
    {"A16 stuck low", Layout::TwoLane, 2, A16StuckLowInLo, 1,
     "Diagnosis of chip LO: address line A16 stuck low (or open): every byte reads as the byte at "
     "its offset with A16 clear: the upper half repeats the lower.",
     "address_line", "A16", 1},
    {"blank", Layout::TwoLane, 2, BlankLo, 1,
     "Diagnosis of chip LO: blank: every one of its 131,072 bytes is FF.", "blank", nullptr, 1},
    {"exchanged", Layout::TwoLane, 2, Exchanged, 0,
     "Diagnosis of chip HI: holds chip LO's bytes: the chips were exchanged between their "
     "sockets.",
     "exchanged", nullptr, 1},
    {"reversed", Layout::FourLane, 4, Reversed, 0,
     "Diagnosis of chip 0: holds chip 3's bytes: the whole set is in reverse order.", "reversed",
     nullptr, 1},
    {"byte-swapped", Layout::Tos4, 1, ByteSwapped, 0,
     "Diagnosis of the read-back: the read-back is the byte-swapped image", "swapped", nullptr, 1},
    {"64 KB for 128 KB", Layout::TwoLane, 2, SmallerLo, 1,
     "Diagnosis of chip LO: wrong size: the read-back has 65,536 bytes, the image needs 131,072 in "
     "this chip: a smaller chip, with the image's first bytes.",
     "size", nullptr, 1},
};

TEST(Verify, EachReadBackFaultHasItsLineDiagnosisAndJson) {
    for (const Fault& Row : Faults) {
        SCOPED_TRACE(Row.Name);
        const test::TempDir Dir;
        const Bytes Image = test::MakeImage({.Kind = Row.Kind});
        const std::string ImagePath = test::WriteImage(Dir, "tos.img", Image);
        const std::vector<Bytes> Right =
            Row.Count == 1 ? std::vector<Bytes>{Image} : SplitChips(Image, Row.Count);
        const std::vector<Bytes> Read = Row.ReadBack(Right);
        const std::vector<std::string> Names =
            Row.Count == 1 ? std::vector<std::string>{"r.img"} : ChipFileNames("r", Row.Count);
        std::vector<std::string> Args{"--verify", ImagePath};
        for (std::size_t K = 0; K < Names.size(); ++K) {
            Args.push_back(test::WriteImage(Dir, Names[K], Read[K]));
        }
        const std::set<std::string> Before = test::FileNames(Dir.Path());

        const test::CliRun Text = test::RunCli(Args);
        EXPECT_EQ(Text.Status, Row.Exit);
        EXPECT_NE(Text.Out.find(Row.Line), std::string::npos) << Text.Out;

        Args.insert(Args.begin() + 1, "--json");
        const test::CliRun Json = test::RunCli(Args);
        EXPECT_EQ(Json.Status, Row.Exit);
        std::istringstream Lines(Json.Out);
        std::vector<test::JsonValue> Chips;
        for (std::string Line; std::getline(Lines, Line);) {
            Chips.push_back(test::ParseJson(Line));
        }
        ASSERT_EQ(Chips.size(), Row.Count);
        const test::JsonValue& Chip = Chips[Row.Bad];
        EXPECT_EQ(Chip.Keys, (std::vector<std::string>{"file", "lane", "size", "identical",
                                                       "differing", "first", "diagnosis"}));
        EXPECT_EQ(Chip["file"].Text, Names[Row.Bad]);
        EXPECT_EQ(Chip["identical"].Bool, Row.Exit == 0);
        EXPECT_LE(Chip["first"].Items.size(), 8u);
        if (Row.Kind_ == nullptr) {
            EXPECT_TRUE(Chip["diagnosis"].IsNull());
        } else {
            EXPECT_EQ(Chip["diagnosis"]["kind"].Text, Row.Kind_);
            EXPECT_EQ(Chip["diagnosis"]["line"].IsNull(), Row.FaultLine == nullptr);
            if (Row.FaultLine != nullptr) {
                EXPECT_EQ(Chip["diagnosis"]["line"].Text, Row.FaultLine);
            }
        }
        EXPECT_EQ(test::FileNames(Dir.Path()), Before);
        EXPECT_EQ(test::ReadImage(ImagePath), Image);
    }
}

TEST(Verify, WhatCannotBeComparedIsRefused) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string ImagePath = test::WriteImage(Dir, "tos.img", Image);
    const std::vector<Bytes> Chips = SplitChips(Image, 2);
    const std::string Hi = test::WriteImage(Dir, "t_hi.bin", Chips[0]);
    const std::string Lo = test::WriteImage(Dir, "t_lo.bin", Chips[1]);
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Hi, Hi}).Status, 2);          // one file twice
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Lo, Hi}).Status, 2);          // names' order
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Hi, Lo, Hi, Lo}).Status, 2);  // lanes of 2
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Dir.File("gone.bin"), Lo}).Status, 2);
    EXPECT_EQ(test::RunCli({"--verify", ImagePath}).Status, 2);  // nothing read back
}

}  // namespace
}  // namespace quorvex
