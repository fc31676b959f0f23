/*
 * Tests the programmer files a chip is saved and loaded as: ProgrammerFile writes chip bytes as
 * binary, Intel HEX or S-records, FormatOfContent tells which of the three some bytes hold, and
 * ReadAsChipFile turns a file's bytes into the chip's bytes in place. Round trips at the sizes
 * where records change are checked, then the exact records chosen, files in other programs'
 * styles, files refused as ImageError with their line, and the format words.
 */
#include "engine/chips/programmer_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/error_message.h"
#include "testing/image_builder.h"

namespace quorvex {
namespace {

using test::Bytes;

// The K / 251 term keeps bytes 256 apart from matching: K = 0 gives 00, K = 256 gives 1792 + 1,
// which is 01 as a byte. The first four bytes are 00 07 0E 15.
Bytes Counting(std::size_t Size) {
    Bytes Chip(Size);
    for (std::size_t K = 0; K < Size; ++K) {
        Chip[K] = static_cast<std::uint8_t>(K * 7 + K / 251);
    }
    return Chip;
}

Bytes TextBytes(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

std::string AsText(const Bytes& File) {
    return {File.begin(), File.end()};
}

// ReadAsChipFile rewrites its argument, so a copy is read. The default cap is 4194304 bytes; the
// refusal test passes 1 << 20, the 1048576 its messages name.
Bytes ReadBack(const Bytes& File, std::int64_t MostBytes = 1 << 22) {
    Bytes Content = File;
    ReadAsChipFile(Content, "chip", MostBytes);
    return Content;
}

// Each size where the records change: a part record, 64 KB's edge where Intel HEX takes its
// first extended address and S-records their 24-bit addresses, and a 512 KB chip.
TEST(ProgrammerFiles, EveryFormatReadsBackAsTheChipItWasWrittenFrom) {
    for (const std::size_t Size : {1u, 17u, 65536u, 65537u, 524288u}) {
        const Bytes Chip = Counting(Size);
        for (const ChipFileFormat Format :
             {ChipFileFormat::Binary, ChipFileFormat::IntelHex, ChipFileFormat::SRecords}) {
            const Bytes File = ProgrammerFile(Chip, Format);
            // The writer's output must be told apart as its own format, or a saved file would load
            // as binary.
            EXPECT_EQ(FormatOfContent(File), Format) << Size;
            EXPECT_EQ(ReadBack(File), Chip) << ChipFileFormatWord(Format) << " " << Size;
        }
    }
}

TEST(ProgrammerFiles, RecordsAreTheOnesEachSizeNeeds) {
    const std::string Small = AsText(ProgrammerFile(Counting(32768), ChipFileFormat::SRecords));
    // Count 0x13 is 19: a 2-byte address, 16 data bytes and the checksum.
    EXPECT_TRUE(Small.starts_with("S0030000FC\r\nS113000000070E151C"));
    // The S5 count 0x0800 is 2048, that is 32768 / 16 records, and S9 ends a file of 16-bit
    // addresses.
    EXPECT_NE(Small.find("\r\nS5030800F4\r\nS9030000FC\r\n"), std::string::npos);
    const std::string Large = AsText(ProgrammerFile(Counting(131072), ChipFileFormat::SRecords));
    // Past 64 KB the records carry 24-bit addresses, the first at 0x010000.
    EXPECT_NE(Large.find("\r\nS214010000"), std::string::npos);
    // 0x2000 is 8192, that is 131072 / 16 records, and S8 ends a file of 24-bit addresses.
    EXPECT_TRUE(Large.ends_with("\r\nS5032000DC\r\nS804000000FB\r\n"));
    const std::string Hex = AsText(ProgrammerFile(Counting(131072), ChipFileFormat::IntelHex));
    EXPECT_TRUE(Hex.starts_with(":10000000"));
    // Both finds return the first match, so they agree only when the first extended address record
    // is the one for 0x0001, and data records follow it from offset 0.
    EXPECT_EQ(Hex.find(":02000004"), Hex.find(":020000040001F9\r\n:10000000"));
    EXPECT_TRUE(Hex.ends_with("\r\n:00000001FF\r\n"));
}

// Records in another order, a segment address, lower-case digits, LF endings, blank lines and
// a DOS end-of-file mark are all read.
TEST(ProgrammerFiles, WhatOtherProgramsWriteIsRead) {
    const Bytes Chip{0x60, 0x2E, 0x02, 0x06, 0xAA, 0x55};
    // The record at address 3 comes before the one at 0, and the file ends in a blank line and
    // 0x1A.
    EXPECT_EQ(ReadBack(TextBytes(":0300030006aa55f5\n\n:03000000602e026d\n:00000001FF\n\x1A")),
              Chip);
    // A type 02 record sets a segment address of zero.
    EXPECT_EQ(ReadBack(TextBytes(":020000020000FC\n:06000000602E0206AA5565\n:00000001FF\n")), Chip);
    // S3 records with 32-bit addresses, the later bytes first, after an S0 header.
    EXPECT_EQ(ReadBack(TextBytes("S00600004844521B\nS309000000020206AA55ED\n"
                                 "S30700000000602E6A\n")),
              Bytes({0x60, 0x2E, 0x02, 0x06, 0xAA, 0x55}));
}

TEST(ProgrammerFiles, ARecordThatCannotBeTrustedRefusesTheFileWithItsLine) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Message;
    } Cases[] = {
        {"bad checksum", ":02000000602E71\n:020002000206F4\n:00000001FF\n",
         "Line 1 of chip: its checksum is 71 where its bytes make 70"},
        {"gap", ":02000000602E70\n:020004000206F2\n:00000001FF\n",
         "Line 2 of chip: its bytes start at 0x00004, leaving a gap from 0x00002: a chip file "
         "holds every byte."},
        {"gap at the start", ":02000200602E6E\n:00000001FF\n",
         "Line 1 of chip: its bytes start at 0x00002, leaving a gap from 0x00000"},
        {"overlap", ":02000000602E70\n:03000100AA5501FC\n:00000001FF\n",
         "Line 2 of chip: its bytes overlap those of line 1 at 0x00001."},
        {"past the chip", ":020000040010EA\n:02000000602E70\n:00000001FF\n",
         "Line 2 of chip: its bytes reach 0x100001, past the 1048576 bytes a chip holds."},
        {"no record", ":02000000602E70\n:0200000\n", "Line 2 of chip: it is no Intel HEX record."},
        {"no digit", ":02000000602G70\n", "Line 1 of chip: it is no Intel HEX record."},
        {"no end", ":02000000602E70\n", "chip ends without its end record: the file is cut short."},
        {"no data", ":00000001FF\n", "chip holds no data record."},
        {"S-record checksum", "S1050000602E6B\nS9030000FC\n",
         "Line 1 of chip: its checksum is 6B where its bytes make 6C"},
        {"S4", "S1050000602E6C\nS4030000FC\n", "Line 2 of chip: it is no S-record."},
        {"S-record count", "S1050000602E6C\nS5030002FA\n",
         "Line 2 of chip: its count of data records is 2 where the file holds 1 before it"},
        {"S-record length", "S1060000602E6C\nS9030000FC\n", "Line 1 of chip: it is no S-record."},
    };
    for (const auto& Case : Cases) {
        const auto Message =
            test::ErrorMessage<ImageError>([&] { ReadBack(TextBytes(Case.Text), 1 << 20); });
        // A case that throws no ImageError stops here, before its message is read.
        ASSERT_TRUE(Message) << Case.Name;
        EXPECT_NE(Message->find(Case.Message), std::string::npos) << Case.Name << ": " << *Message;
    }
}

// A chip's bytes are binary however they begin; only text that opens with a record is a
// programmer file.
TEST(ProgrammerFiles, BinaryIsToldFromTextByTheWholeContent) {
    const Bytes Chip = test::MakeImage({});
    EXPECT_EQ(FormatOfContent(Chip), ChipFileFormat::Binary);
    // Opening with ':' is not enough: the rest of the bytes are no record text, so the file stays
    // binary and reads back unchanged.
    Bytes Colon = Counting(64);
    Colon[0] = ':';
    EXPECT_EQ(FormatOfContent(Colon), ChipFileFormat::Binary);
    EXPECT_EQ(ReadBack(Colon), Colon);
    EXPECT_EQ(FormatOfContent(TextBytes("Some notes\n")), ChipFileFormat::Binary);
    // Blank lines and spaces before the first record are passed over.
    EXPECT_EQ(FormatOfContent(TextBytes("\r\n  S00600004844521B\n")), ChipFileFormat::SRecords);
    // Empty content counts as binary.
    EXPECT_EQ(FormatOfContent({}), ChipFileFormat::Binary);
}

TEST(ProgrammerFiles, FormatWordsAreReadInAnyLetterCase) {
    EXPECT_EQ(ParseChipFileFormat("IHEX"), ChipFileFormat::IntelHex);
    EXPECT_EQ(ParseChipFileFormat("Srec"), ChipFileFormat::SRecords);
    EXPECT_EQ(ParseChipFileFormat("bin"), ChipFileFormat::Binary);
    // Only the listed words are taken; "hex" gives no format.
    EXPECT_FALSE(ParseChipFileFormat("hex"));
    EXPECT_FALSE(ParseChipFileFormat(""));
}

}  // namespace
}  // namespace quorvex
