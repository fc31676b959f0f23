// --verify: read-back faults built from one image, each with its line, its diagnosis and its
// JSON; nothing is ever written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/format.h"
#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// One row of the table below: how to damage the right chips of one image and what the verify run
// must then report. Each row is run twice, once as text and once with --json, and both runs must
// end with the status in Exit.
struct Fault {
    const char* Name;
    Layout Kind;
    // Also the number of read-back files passed on the command line, and the number of JSON lines
    // the --json run must print, one for each file.
    std::size_t Count;                                         // chips, or 1 for a whole read-back
    // Gets the chips split from the image, in lane order, and returns the faulty read-back. It
    // must return at least Count entries, because the caller writes one file for each of the first
    // Count.
    std::vector<Bytes> (*ReadBack)(std::vector<Bytes> Chips);  // from the right chips
    // Index into both the file names and the JSON lines, so it must be less than Count.
    std::size_t Bad;                                           // the chip (lane) the row looks at
    const char* Line;                                          // a part of its text line
    const char* Kind_;      // the diagnosis' kind in JSON, or nullptr for none
    const char* FaultLine;  // the line at fault in JSON, or nullptr
    // The expected exit status. 0 also means the looked-at chip's JSON "identical" must be true,
    // and any other value means it must be false.
    int Exit;
};

// The fault-free row: the read-back equals the split, so the output is "identical" and the status
// is 0.
std::vector<Bytes> Unchanged(std::vector<Bytes> Chips) {
    return Chips;
}
// Flips bits in the LO chip's byte at 1234 = 0x004D2. With two lanes, the image offset is the chip
// offset times 2 plus the lane: 0x4D2 * 2 + 1 = 0x009A5, as the row expects.
std::vector<Bytes> OneByteOffInLo(std::vector<Bytes> Chips) {
    Chips[1][1234] ^= 0x21;
    return Chips;
}
// Clears bit 3 in every byte of chip 2, which exists only in the four-lane rows. The fault then
// spans the whole chip, and the diagnosis can name data line D3.
std::vector<Bytes> D3StuckLowInChip2(std::vector<Bytes> Chips) {
    for (std::uint8_t& Byte : Chips[2]) {
        Byte &= static_cast<std::uint8_t>(~0x08);
    }
    return Chips;
}
std::vector<Bytes> A16StuckLowInLo(std::vector<Bytes> Chips) {
    Bytes& Lo = Chips[1];
    // Overwrites the second 64 KB of LO with its first 64 KB. Each byte then equals the byte at
    // its offset with bit 16 clear, which is what a low A16 reads. This needs LO to hold at least
    // 128 KB.
    std::copy(Lo.begin(), Lo.begin() + 65536, Lo.begin() + 65536);
    return Chips;
}
std::vector<Bytes> BlankLo(std::vector<Bytes> Chips) {
    // Keeps the size and sets every byte to FF, so the diagnosis is "blank" rather than a size
    // fault.
    Chips[1].assign(Chips[1].size(), 0xFF);
    return Chips;
}
std::vector<Bytes> Exchanged(std::vector<Bytes> Chips) {
    // Both chips keep correct contents, only in each other's place. The row looks at HI (Bad 0),
    // which now holds LO's bytes.
    std::swap(Chips[0], Chips[1]);
    return Chips;
}
std::vector<Bytes> Reversed(std::vector<Bytes> Chips) {
    // In four lanes this puts chip 3's bytes in chip 0, which the row expects to be named as a
    // reversal of the whole set.
    std::reverse(Chips.begin(), Chips.end());
    return Chips;
}
std::vector<Bytes> ByteSwapped(std::vector<Bytes> Chips) {
    // Applies to the single whole-image read-back of a Tos4 row (Count 1), so the diagnosis speaks
    // of "the read-back" and not of a chip.
    test::SwapPairs(Chips[0]);
    return Chips;
}
std::vector<Bytes> SmallerLo(std::vector<Bytes> Chips) {
    // Truncates LO to its first 65,536 bytes of 131,072, so the diagnosis can tell a smaller chip
    // holding the image's start.
    Chips[1].resize(65536);
    return Chips;
}
std::vector<Bytes> HiCopiedIntoLo(std::vector<Bytes> Chips) {
    // Unlike Exchanged, HI keeps its own bytes, so only LO is at fault and the kind is "copy".
    Chips[1] = Chips[0];
    return Chips;
}
std::vector<Bytes> EmptyLo(std::vector<Bytes> Chips) {
    // A zero-length file: the text output first says nothing could be compared, then diagnoses the
    // empty read-back.
    Chips[1].clear();
    return Chips;
}
// A 27C020 burnt with the 128 KB chip twice, and one burnt with the chip and then FF.
std::vector<Bytes> LoTwice(std::vector<Bytes> Chips) {
    Chips[1].insert(Chips[1].end(), Chips[1].begin(), Chips[1].end());
    return Chips;
}
std::vector<Bytes> HiThenFill(std::vector<Bytes> Chips) {
    // Doubles HI to 256 KB, with the new half all FF. The chip is then right only in the half that
    // the socket reads while A17 is low, and the row expects that caution together with status 0.
    Chips[0].resize(2 * Chips[0].size(), 0xFF);
    return Chips;
}
// A 27C040 that holds the chip four times, with D5 stuck high in every copy.
std::vector<Bytes> D5StuckHighInLoFourTimes(std::vector<Bytes> Chips) {
    // Sets bit 5 in LO before the copies are made, so every copy carries the same stuck line.
    for (std::uint8_t& Byte : Chips[1]) {
        Byte |= 0x20;
    }
    // Copies the faulty chip before appending to it, so the source of each insert does not change
    // while Chips[1] grows.
    const Bytes Chip = Chips[1];
    for (int K = 1; K < 4; ++K) {
        Chips[1].insert(Chips[1].end(), Chip.begin(), Chip.end());
    }
    return Chips;
}
// The whole image is one file here, with no lane to name. The row therefore expects a "data_bit"
// kind with no line, not a "data_line" with D3.
std::vector<Bytes> Bit3StuckLowInWhole(std::vector<Bytes> Whole) {
    for (std::uint8_t& Byte : Whole[0]) {
        Byte &= static_cast<std::uint8_t>(~0x08);
    }
    return Whole;
}
// Chip LO alone, given as the read-back of the whole image, with one byte off.
std::vector<Bytes> OnlyLoOneByteOff(std::vector<Bytes> Whole) {
    // Splits the whole image two ways to get LO alone, which then stands for the whole read-back.
    // The byte flipped at 10 reports as image 0x00015 (10 * 2 + 1), and the message counts 131,072
    // bytes compared.
    Bytes Lo = SplitChips(Whole[0], 2)[1];
    Lo[10] ^= 0x01;
    return {Lo};
}

// The rows without a diagnosis expect a null "diagnosis" in JSON. A Line ending in "all " only
// checks the start of a message whose tail is not fixed here.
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
    // HI is right in its own socket: nothing was exchanged.
    {"a copy of HI in LO's socket", Layout::TwoLane, 2, HiCopiedIntoLo, 1,
     "Diagnosis of chip LO: holds a copy of chip HI's bytes: burnt from the wrong file?\n", "copy",
     nullptr, 1},
    {"empty read-back", Layout::TwoLane, 2, EmptyLo, 1,
     "Chip LO, r_lo.bin: no byte to compare.\nDiagnosis of chip LO: the read-back is empty (0 "
     "bytes).",
     "empty", nullptr, 1},
    {"27C020 with the chip twice", Layout::TwoLane, 2, LoTwice, 1,
     "Chip LO, r_lo.bin: burnt for a 27C020: the 128 KB chip twice.\nChip LO, r_lo.bin: "
     "identical.",
     nullptr, nullptr, 0},
    {"27C020 with the chip and fill", Layout::TwoLane, 2, HiThenFill, 0,
     "Chip HI, r_hi.bin: burnt for a 27C020: the 128 KB chip, then fill (FF): identical where "
     "the socket holds A17 low.\nChip HI, r_hi.bin: identical.",
     nullptr, nullptr, 0},
    {"27C040 four times, D5 stuck at 1", Layout::FourLane, 4, D5StuckHighInLoFourTimes, 1,
     "Diagnosis of chip 1: data line D5 stuck at 1: all ", "data_line", "D5", 1},
    {"whole read-back, bit 3 stuck", Layout::Tos4, 1, Bit3StuckLowInWhole, 0,
     "Diagnosis of the read-back: bit 3 of every byte stuck at 0: all ", "data_bit", nullptr, 1},
    {"one chip as the whole image", Layout::TwoLane, 1, OnlyLoOneByteOff, 0,
     "Chip LO, r.img: 1 of the 131,072 bytes compared differs; the first at 0x0000A (image "
     "0x00015)",
     "one_chip", nullptr, 1},
};

// For each row, writes the image and its faulty read-back into a fresh directory. It runs --verify
// as text, then as JSON, and after both runs checks that no file was added and that the image is
// unchanged.
TEST(Verify, EachReadBackFaultHasItsLineDiagnosisAndJson) {
    for (const Fault& Row : Faults) {
        SCOPED_TRACE(Row.Name);
        // A new directory for each row keeps the file-name snapshot at the end to this row's files
        // only.
        const test::TempDir Dir;
        const Bytes Image = test::MakeImage({.Kind = Row.Kind});
        const std::string ImagePath = test::WriteImage(Dir, "tos.img", Image);
        // Count 1 passes the whole image as one read-back, and otherwise the image split into
        // Count lanes.
        const std::vector<Bytes> Right =
            Row.Count == 1 ? std::vector<Bytes>{Image} : SplitChips(Image, Row.Count);
        const std::vector<Bytes> Read = Row.ReadBack(Right);
        // The text lines show that, for two lanes, ChipFileNames gives r_hi.bin and r_lo.bin.
        // Count 1 uses the single name r.img.
        const std::vector<std::string> Names =
            Row.Count == 1 ? std::vector<std::string>{"r.img"} : ChipFileNames("r", Row.Count);
        std::vector<std::string> Args{"--verify", ImagePath};
        for (std::size_t K = 0; K < Names.size(); ++K) {
            Args.push_back(test::WriteImage(Dir, Names[K], Read[K]));
        }
        // Taken after every input is written, so any file that verify creates in the directory
        // shows up as a difference at the end.
        const std::set<std::string> Before = test::FileNames(Dir.Path());

        const test::CliRun Text = test::RunCli(Args);
        EXPECT_EQ(Text.Status, Row.Exit);
        // Looks for a substring only, so the text may carry other lines around the expected one.
        EXPECT_NE(Text.Out.find(Row.Line), std::string::npos) << Text.Out;

        // Placed right after --verify, so the image path and the read-back files keep their
        // positions.
        Args.insert(Args.begin() + 1, "--json");
        const test::CliRun Json = test::RunCli(Args);
        EXPECT_EQ(Json.Status, Row.Exit);
        std::istringstream Lines(Json.Out);
        std::vector<test::JsonValue> Chips;
        // JSON output is one object per line, one line for each read-back file in the order the
        // files were given.
        for (std::string Line; std::getline(Lines, Line);) {
            Chips.push_back(test::ParseJson(Line));
        }
        // An ASSERT, because the next line indexes Chips[Row.Bad].
        ASSERT_EQ(Chips.size(), Row.Count);
        const test::JsonValue& Chip = Chips[Row.Bad];
        // Checks the names and also their order, so a reordered or added field fails here.
        EXPECT_EQ(Chip.Keys, (std::vector<std::string>{"file", "lane", "size", "compared",
                                                       "identical", "differing", "first", "copies",
                                                       "burnt", "image_sums_ok", "diagnosis"}));
        EXPECT_LE(Chip["differing"].Number, Chip["compared"].Number);
        EXPECT_EQ(Chip["file"].Text, Names[Row.Bad]);
        EXPECT_EQ(Chip["identical"].Bool, Row.Exit == 0);
        // The list of first differing bytes holds at most eight entries, however many bytes
        // differ.
        EXPECT_LE(Chip["first"].Items.size(), 8u);
        if (Row.Kind_ == nullptr) {
            EXPECT_TRUE(Chip["diagnosis"].IsNull());
        } else {
            EXPECT_EQ(Chip["diagnosis"]["kind"].Text, Row.Kind_);
            // A diagnosis without a line must carry null in "line", not an absent key or an empty
            // text.
            EXPECT_EQ(Chip["diagnosis"]["line"].IsNull(), Row.FaultLine == nullptr);
            if (Row.FaultLine != nullptr) {
                EXPECT_EQ(Chip["diagnosis"]["line"].Text, Row.FaultLine);
            }
        }
        EXPECT_EQ(test::FileNames(Dir.Path()), Before);
        EXPECT_EQ(test::ReadImage(ImagePath), Image);
    }
}

// Each call here is refused with status 2 before anything is compared.
TEST(Verify, WhatCannotBeComparedIsRefused) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string ImagePath = test::WriteImage(Dir, "tos.img", Image);
    const std::vector<Bytes> Chips = SplitChips(Image, 2);
    const std::string Hi = test::WriteImage(Dir, "t_hi.bin", Chips[0]);
    const std::string Lo = test::WriteImage(Dir, "t_lo.bin", Chips[1]);
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Hi, Hi}).Status, 2);          // one file twice
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Lo, Hi}).Status, 2);          // names' order
    // Four files for a two-lane image: the count of read-backs does not match the lanes.
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Hi, Lo, Hi, Lo}).Status, 2);  // lanes of 2
    // A missing read-back file is refused, not treated as empty.
    EXPECT_EQ(test::RunCli({"--verify", ImagePath, Dir.File("gone.bin"), Lo}).Status, 2);
    EXPECT_EQ(test::RunCli({"--verify", ImagePath}).Status, 2);  // nothing read back
}

// A 512 KB file that holds a 256 KB image twice goes into the 128 KB chips of that image; the
// exact two-way interleave of the whole file (two 256 KB chips) is right for it too.
TEST(Verify, TheChipsOfAnImageStoredTwiceVerifyAsTheImagesAndAsTheWholeFiles) {
    const test::TempDir Dir;
    Bytes Doubled = test::MakeImage({.Kind = Layout::TwoLane});
    // Split before the image is doubled, so these are the 128 KB chips of one copy.
    const std::vector<Bytes> OfTheImage = SplitChips(Doubled, 2);
    Doubled.insert(Doubled.end(), Doubled.begin(), Doubled.end());
    // The exact two-way interleave of the full 512 KB file, giving 256 KB chips.
    const std::vector<Bytes> Whole = SplitChips(Doubled, 2);
    const std::string ImagePath = test::WriteImage(Dir, "tos2x.img", Doubled);
    // Both sets are written under the same names, and the second pass overwrites the first pass's
    // files.
    for (const std::vector<Bytes>* Chips : {&OfTheImage, &Whole}) {
        const test::CliRun Run =
            test::RunCli({"--verify", ImagePath, test::WriteImage(Dir, "r_hi.bin", (*Chips)[0]),
                          test::WriteImage(Dir, "r_lo.bin", (*Chips)[1])});
        EXPECT_EQ(Run.Status, 0) << Run.Out;
        EXPECT_NE(Run.Out.find("Every chip is identical to the image."), std::string::npos);
    }
}

// Chips burnt from an image whose own sum is wrong carry that sum: the verify says which.
TEST(Verify, AnImageWithAWrongLaneSumIsComparedAndNamed) {
    const test::TempDir Dir;
    // The chips are the exact split of this image, yet the status must be 1 because the image's
    // own lane sum is wrong.
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 1});
    const std::vector<Bytes> Chips = SplitChips(Image, 2);
    const std::vector<std::string> Args{"--verify", test::WriteImage(Dir, "w.img", Image),
                                        test::WriteImage(Dir, "w_hi.bin", Chips[0]),
                                        test::WriteImage(Dir, "w_lo.bin", Chips[1])};
    const test::CliRun Run = test::RunCli(Args);
    EXPECT_EQ(Run.Status, 1);
    EXPECT_NE(Run.Out.find("The image's own lane sum of chip HI is wrong (stored "),
              std::string::npos)
        << Run.Out;
    EXPECT_NE(Run.Out.find("Every chip is identical to the image, whose own sum is wrong."),
              std::string::npos);
}

// A larger EPROM burnt with the chip repeated, two bytes wrong in one copy: each copy in turn,
// of a 27C020 and a 27C040, is named with its count and offsets in the log, --brief and
// --json. A size that is no whole number of the chip is the wrong size.
TEST(Verify, ACopyThatDiffersInALargerEpromIsNamedWithItsBytes) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string ImagePath = test::WriteImage(Dir, "a.img", Image);
    const std::vector<Bytes> Chips = SplitChips(Image, 2);
    const std::string Hi = test::WriteImage(Dir, "r_hi.bin", Chips[0]);
    const std::size_t Size = Chips[1].size();
    // 2 copies stand for a 27C020 and 4 copies for a 27C040, and in turn each copy is the faulty
    // one.
    for (const std::size_t Copies : {2u, 4u}) {
        for (std::size_t Bad = 0; Bad < Copies; ++Bad) {
            SCOPED_TRACE(std::to_string(Bad + 1) + " of " + std::to_string(Copies));
            Bytes Lo;
            for (std::size_t K = 0; K < Copies; ++K) {
                Lo.insert(Lo.end(), Chips[1].begin(), Chips[1].end());
            }
            // Offsets within copy Bad. For example, Bad 1 with Size 131,072 (0x20000) gives First
            // 0x20010. The image offset, 0x10 * 2 + 1 = 0x00021, is the same for every copy.
            const auto First = static_cast<unsigned>(Bad * Size + 0x10);
            const auto Second = static_cast<unsigned>(Bad * Size + 0x123);
            // Each XOR flips a single bit, so both bytes differ whatever their value.
            Lo[First] ^= 0x01;
            Lo[Second] ^= 0x80;
            const std::vector<std::string> Args{"--verify", ImagePath, Hi,
                                                test::WriteImage(Dir, "r_lo.bin", Lo)};
            const std::string Named =
                Format("copy %d of %d differs in 2 bytes, at 0x%05X and 0x%05X",
                       static_cast<int>(Bad + 1), static_cast<int>(Copies), First, Second);
            const test::CliRun Log = test::RunCli(Args);
            EXPECT_EQ(Log.Status, 1);
            EXPECT_NE(Log.Out.find(Format("Chip LO, r_lo.bin: 2 bytes differ; the first at "
                                          "0x%05X (image 0x00021): expected ",
                                          First)),
                      std::string::npos)
                << Log.Out;
            EXPECT_NE(Log.Out.find("Diagnosis of chip LO: " + Named), std::string::npos) << Log.Out;
            // The file holds a whole number of copies, so the difference is never reported as a
            // size fault.
            EXPECT_EQ(Log.Out.find("wrong size"), std::string::npos);
            // Only two copies are told apart by A17: copy 1 sits in the low half and copy 2 in the
            // high half.
            if (Copies == 2) {
                EXPECT_NE(
                    Log.Out.find(Format("a socket that holds A17 %s reads copy %d",
                                        Bad == 0 ? "low" : "high", static_cast<int>(Bad + 1))),
                    std::string::npos)
                    << Log.Out;
            }
            std::vector<std::string> Brief = Args;
            Brief.insert(Brief.begin() + 1, "--brief");
            EXPECT_EQ(test::RunCli(Brief).Out,
                      ImagePath + ": chip LO (r_lo.bin) differs: " + Named + "\n");
            std::vector<std::string> Json = Args;
            Json.insert(Json.begin() + 1, "--json");
            const std::string Out = test::RunCli(Json).Out;
            // HI is the first JSON line and LO the second, so this parses what follows the first
            // newline.
            const test::JsonValue Lo_ = test::ParseJson(Out.substr(Out.find('\n') + 1));
            EXPECT_EQ(Lo_["differing"].Number, 2);
            EXPECT_EQ(Lo_["diagnosis"]["kind"].Text, "copy_differs");
            // Only the faulty copy is listed, carrying its 1-based number and its two differing
            // bytes.
            ASSERT_EQ(Lo_["copies"].Items.size(), 1u);
            EXPECT_EQ(Lo_["copies"].Items[0]["copy"].Number, static_cast<double>(Bad + 1));
            EXPECT_EQ(Lo_["copies"].Items[0]["first"].Items.size(), 2u);
        }
    }
    // One and a half copies are no whole number of the chip, so brief reports only "wrong size".
    Bytes OneAndAHalf = Chips[1];
    OneAndAHalf.insert(OneAndAHalf.end(), Chips[1].begin(),
                       Chips[1].begin() + static_cast<std::ptrdiff_t>(Size / 2));
    const test::CliRun Half = test::RunCli(
        {"--verify", "--brief", ImagePath, Hi, test::WriteImage(Dir, "r_lo.bin", OneAndAHalf)});
    EXPECT_EQ(Half.Out, ImagePath + ": chip LO (r_lo.bin) differs: wrong size\n");
}

// A chip followed by fill is identical only where the socket holds its upper address line low:
// --brief says so as the log does, beside a chip that differs too.
TEST(Verify, BriefCarriesTheCautionOfAChipFollowedByFill) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string ImagePath = test::WriteImage(Dir, "a.img", Image);
    // HI becomes 256 KB with FF after the chip, while LO stays right.
    const std::vector<Bytes> Chips = HiThenFill(SplitChips(Image, 2));
    const std::string Hi = test::WriteImage(Dir, "r_hi.bin", Chips[0]);
    const test::CliRun Brief = test::RunCli(
        {"--verify", "--brief", ImagePath, Hi, test::WriteImage(Dir, "r_lo.bin", Chips[1])});
    // Status 0, yet the brief line still carries the A17 caution next to "identical".
    EXPECT_EQ(Brief.Status, 0);
    EXPECT_EQ(Brief.Out,
              ImagePath + ": identical, chip HI (r_hi.bin) where the socket holds A17 low\n");

    const test::CliRun Beside =
        test::RunCli({"--verify", "--brief", ImagePath, Hi,
                      test::WriteImage(Dir, "r_lo.bin", Bytes(131072, 0xFF))});
    EXPECT_EQ(Beside.Status, 1);
    EXPECT_EQ(Beside.Out, ImagePath +
                              ": chip LO (r_lo.bin) differs: blank; chip HI (r_hi.bin) identical "
                              "where the socket holds A17 low\n");
}

// Scripts read every line: a refusal is JSON with --json, and --brief names each bad chip.
TEST(Verify, ScriptsGetARefusalAsJsonAndABriefLineThatNamesTheChip) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::FourLane});
    const std::string ImagePath = test::WriteImage(Dir, "a.img", Image);
    std::vector<Bytes> Chips = SplitChips(Image, 4);
    // Chip 2 gets D3 stuck at 0 and chip 3 gets an empty read-back, so the brief line must name
    // both faulty chips, in lane order.
    for (std::uint8_t& Byte : Chips[2]) {
        Byte &= static_cast<std::uint8_t>(~0x08);
    }
    Chips[3].clear();
    // Args[0] to Args[2] are the options and the image, and Args[3] to Args[6] are bad_0.bin to
    // bad_3.bin.
    std::vector<std::string> Args{"--verify", "--brief", ImagePath};
    for (std::size_t K = 0; K < Chips.size(); ++K) {
        Args.push_back(test::WriteImage(Dir, "bad_" + std::to_string(K) + ".bin", Chips[K]));
    }
    const test::CliRun Brief = test::RunCli(Args);
    EXPECT_EQ(Brief.Status, 1);
    EXPECT_EQ(Brief.Out, ImagePath +
                             ": chip 2 (bad_2.bin) differs: data line D3 stuck at 0; chip 3 "
                             "(bad_3.bin) differs: the read-back is empty (0 bytes)\n");

    // Swaps bad_1.bin and bad_2.bin, so their names no longer follow lane order and the run is
    // refused.
    std::swap(Args[4], Args[5]);  // chips given against the order of their names
    // Replaces --brief, so the refusal must come as a JSON object on the first line, with no
    // "Error:" text anywhere in the output.
    Args[1] = "--json";
    const test::CliRun Refused = test::RunCli(Args);
    EXPECT_EQ(Refused.Status, 2);
    const test::JsonValue Json = test::ParseJson(Refused.Out.substr(0, Refused.Out.find('\n')));
    EXPECT_EQ(Json.Keys, (std::vector<std::string>{"file", "error"}));
    EXPECT_EQ(Json["file"].Text, ImagePath);
    EXPECT_NE(Json["error"].Text.find("order"), std::string::npos);
    EXPECT_EQ(Refused.Out.find("Error:"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
