// The OS header's fields, the country table, the report's JSON, the six chips of the ST's
// ROM, and a change of os_conf that fails part-way.
#include "engine/image/os_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_stream.h"
#include "engine/check/os_conf_patch.h"
#include "engine/chips/chips.h"
#include "engine/report/image_info.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// Versions are shown as the high byte, a dot, then the low byte, each in its hex digits. Dates are
// packed as month, day and year in hex digits, so 0x11141991 reads as month 11, day 14 and year
// 1991.
TEST(OsHeader, VersionAndDateAreReadAsBcd) {
    EXPECT_EQ(VersionText(0x0206), "2.06");
    EXPECT_EQ(VersionText(0x0492), "4.92");
    EXPECT_EQ(VersionText(0x01A0), "1.A0");  // not BCD: the digits as they stand
    // Each refused date breaks one rule. 0x02291991 is 29 February in a year that is not a leap
    // year. 0x13011990 has month 13, and 0x00101990 has month 0. 0x011A1990 has a day digit above
    // 9, and 0x1231199F has a year digit above 9. 0x02291992 passes because 1992 is a leap year.
    const struct {
        std::uint32_t Date;
        std::optional<std::string> Text;
    } Dates[] = {
        {0x11141991, "1991-11-14"}, {0x02291992, "1992-02-29"}, {0x02291991, std::nullopt},
        {0x13011990, std::nullopt}, {0x00101990, std::nullopt}, {0x011A1990, std::nullopt},
        {0x1231199F, std::nullopt}, {0x04061989, "1989-04-06"},
    };
    for (const auto& Case : Dates) {
        // On a failure the date is printed in hex, so its digits appear as the table writes them.
        EXPECT_EQ(DateText(Case.Date), Case.Text) << std::hex << Case.Date;
    }
}

TEST(OsHeader, IsReadInTheMachinesByteOrderOrNotAtAll) {
    Bytes Start = test::MakeRaw(0x30, {0x60, 0x2E, 0x04, 0x92});
    test::WriteHeader(Start, {.Base = 0xE00000, .Date = 0x03221993, .Conf = 0xAB05});
    // The header is read high byte first, as the bytes were written, so the bytes 0x04, 0x92 come
    // back as version 0x0492.
    const std::optional<OsHeader> Normal = ReadOsHeader(Start);
    ASSERT_TRUE(Normal);
    EXPECT_FALSE(Normal->Swapped);
    EXPECT_EQ(Normal->Version, 0x0492);
    EXPECT_EQ(Normal->Base, 0xE00000u);
    EXPECT_EQ(Normal->Date, 0x03221993u);
    EXPECT_EQ(Normal->Conf, 0xAB05);
    // Swapping each pair of bytes must still give the same field values, with Swapped set to mark
    // the order it was found in.
    test::SwapPairs(Start);
    const std::optional<OsHeader> Swapped = ReadOsHeader(Start);
    ASSERT_TRUE(Swapped);
    EXPECT_TRUE(Swapped->Swapped);
    EXPECT_EQ(Swapped->Version, Normal->Version);
    EXPECT_EQ(Swapped->Date, Normal->Date);
    EXPECT_EQ(Swapped->Conf, Normal->Conf);

    // One byte short of OsHeaderSize yields no header at all rather than a partial one.
    EXPECT_FALSE(ReadOsHeader(std::span(Start).first(OsHeaderSize - 1)));
    // With both leading bytes set to 0x60, the start fits neither the normal nor the swapped
    // order, so the test expects no header.
    Start[0] = 0x60;
    Start[1] = 0x60;
    EXPECT_FALSE(ReadOsHeader(Start));
}

TEST(OsHeader, CountriesAreNamedByCodeNameOrNumber) {
    // Codes and names match in any letter case. 17 falls in the gap between 16 and 127. Anything
    // after a valid word or number, as in "1x" or "all ", is refused.
    const struct {
        const char* Text;
        int Number;  // -1: no country
    } Cases[] = {
        {"de", 1},  {"DE", 1},  {"Germany", 1}, {"germany", 1}, {"1", 1},   {"swiss french", 7},
        {"sg", 8},  {"16", 16}, {"All", 127},   {"127", 127},   {"0", 0},   {"us", 0},
        {"17", -1}, {"xx", -1}, {"", -1},       {"1x", -1},     {"-1", -1}, {"all ", -1}};
    for (const auto& Case : Cases) {
        const Country* Found = ParseCountry(Case.Text);
        EXPECT_EQ(Found == nullptr ? -1 : Found->Number, Case.Number) << Case.Text;
    }
    // The numbers 0 to 16 and 127 make 18 entries.
    EXPECT_EQ(Countries().size(), 18u);
    // ParseVideo gives true for PAL, false for NTSC and no value for anything else, so a caller
    // must check for an empty result before reading the bool.
    EXPECT_EQ(ParseVideo("pal"), true);
    EXPECT_EQ(ParseVideo("NTSC"), false);
    EXPECT_EQ(ParseVideo("SECAM"), std::nullopt);
}

TEST(OsHeader, AChangeKeepsTheHighByteAndWhatIsNotGiven) {
    // The low byte holds the country shifted left by one, with the PAL flag in bit 0. 0xAB03 is
    // country 1 with PAL, so country 2 gives 2 << 1 | 1 = 0x05 and the result 0xAB05.
    EXPECT_EQ(ChangedOsConf(0xAB03, {.Country = 2, .Pal = std::nullopt}), 0xAB05);
    EXPECT_EQ(ChangedOsConf(0xAB03, {.Country = std::nullopt, .Pal = false}), 0xAB02);
    EXPECT_EQ(ChangedOsConf(0x00FF, {.Country = 0, .Pal = false}), 0x0000);
    // Country 127 with PAL fills the low byte as 0xFF while the high byte 0x12 stays.
    EXPECT_EQ(ChangedOsConf(0x1200, {.Country = 127, .Pal = true}), 0x12FF);
    Bytes Image(OsHeaderSize);
    // os_conf sits at offsets 0x1C and 0x1D. An unswapped image takes it high byte first, and a
    // swapped one takes it low byte first.
    StoreOsConf(Image, false, 0x1234);
    EXPECT_EQ(Image[0x1C], 0x12);
    EXPECT_EQ(Image[0x1D], 0x34);
    StoreOsConf(Image, true, 0x5678);
    EXPECT_EQ(Image[0x1C], 0x78);
    EXPECT_EQ(Image[0x1D], 0x56);
}

// Whatever bytes a name holds, the line is JSON that a strict reader takes.
TEST(ImageInfoJson, NamesThatAreNotUtf8OrHoldControlsStayValidJson) {
    // Invalid bytes, including a sequence cut off at the end, come back as U+FFFD. Controls,
    // including the C1 control U+009B, come back unchanged, so they must be escaped in transit.
    // Valid multibyte text passes as it is.
    const struct {
        std::string Name;
        std::string Read;  // the name as the JSON gives it back
    } Cases[] = {
        {"bad\xFF.img", "bad\xEF\xBF\xBD.img"},
        {"cut\xC3", "cut\xEF\xBF\xBD"},
        {"esc\x1B[2J\n\"q\"\\.img", "esc\x1B[2J\n\"q\"\\.img"},
        {"c1\xC2\x9B.img", "c1\xC2\x9B.img"},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80.img", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80.img"},
    };
    for (const auto& Case : Cases) {
        // Ten bytes is not a supported size, so each name travels through the refused report,
        // which still names the file.
        const std::string Line = ImageInfoJson(DescribeImage(Case.Name, Bytes(10)));
        // Neither a raw newline nor a raw ESC may appear, because a newline would end the JSON
        // line early.
        EXPECT_EQ(Line.find_first_of("\n\x1B"), std::string::npos) << Line;
        // The two-byte UTF-8 form of U+009B must also be written as an escape.
        EXPECT_EQ(Line.find("\xC2\x9B"), std::string::npos) << Line;
        const test::JsonValue Json = test::ParseJson(Line);
        EXPECT_EQ(Json["file"].Text, Case.Read);
        EXPECT_EQ(Json["status"].Text, "refused");
        EXPECT_EQ(Json["message"].Text,
                  "Unsupported file size. Only 512 KB and 256 KB images are supported.");
    }
}

TEST(SixChips, PairKHoldsItsOwn64KBytesEvenInHiOddInLo) {
    // 196608 bytes make three 64 KB blocks, one per chip pair. 65536 * 7 is a multiple of 256, so
    // without the I / 65536 term the blocks would repeat and a chip reading the wrong block would
    // go unnoticed.
    Bytes Image(196608);
    for (std::size_t I = 0; I < Image.size(); ++I) {
        Image[I] = static_cast<std::uint8_t>(I * 7 + I / 65536);
    }
    const std::vector<Bytes> Chips = SplitSixChips(Image);
    ASSERT_EQ(Chips.size(), 6u);
    for (std::size_t K = 0; K < 6; ++K) {
        ASSERT_EQ(Chips[K].size(), 32768u);
        // Chip K reads block K / 2, taking even bytes for even K and odd bytes for odd K. For
        // example, chip 3 at index 1 is Image[65536 + 2 + 1]. A step of 4099 samples eight
        // indices, from 0 to 28693.
        for (std::size_t I = 0; I < 32768; I += 4099) {
            EXPECT_EQ(Chips[K][I], Image[65536 * (K / 2) + 2 * I + K % 2]) << K << " " << I;
        }
    }
    EXPECT_EQ(JoinSixChips({Chips.begin(), Chips.end()}), Image);
    // The names follow the chip order, hi then lo for each pair.
    EXPECT_EQ(ChipFileNames("tos104", SixChipCount),
              (std::vector<std::string>{"tos104_hi0.bin", "tos104_lo0.bin", "tos104_hi1.bin",
                                        "tos104_lo1.bin", "tos104_hi2.bin", "tos104_lo2.bin"}));
    // A 256 KB image is refused because only 196608 bytes split into six chips.
    EXPECT_EQ(test::ErrorMessage([] { SplitSixChips(Bytes(262144)); }),
              "An image of 262144 bytes is not one of six 32 KB chips (196608 bytes).");
    // Five chips are refused rather than joined into a short image.
    const std::vector<Bytes> Five(Chips.begin(), Chips.end() - 1);
    EXPECT_EQ(test::ErrorMessage([&] {
                  JoinSixChips({Five.begin(), Five.end()});
              }),
              "Six chips of 32768 bytes each make a 192 KB image.");
}

// Fails the write numbered FailingWrite (from 0) of a change; every other write goes in.
class FailingAt : public MemoryStream {
  public:
    // The image is taken by value, so each run works on its own copy of the bytes.
    FailingAt(Bytes Image, int FailingWrite)
        : MemoryStream(std::move(Image)), FailingWrite_(FailingWrite) {}
    // Only the first byte of each chunk goes in, and the base stream's result for that byte is
    // returned. A longer write therefore comes back short, the caller must write again, and each
    // changed byte costs one write.
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Chunk) override {
        // Only the one call whose zero-based index equals FailingWrite_ throws. Writes that put
        // the old bytes back come after it, so they go in.
        if (Calls_++ == FailingWrite_) {
            throw StreamWriteError("Input/output error");
        }
        return MemoryStream::WriteAt(Offset, Chunk.first(1));
    }

  private:
    int FailingWrite_;
    // The count includes the failing call.
    int Calls_ = 0;
};

// A change that fails at any of its writes leaves the image as it was, and says nothing of
// success; the change that goes through gives the image that the new os_conf makes.
TEST(ChangeOsConf, AWriteThatFailsPutsTheOldBytesBack) {
    // Both byte orders are checked, since each stores the bytes in a different order.
    for (const bool Swapped : {false, true}) {
        const Bytes Before = test::MakeImage({.Kind = Layout::TwoLane,
                                              .Swapped = Swapped,
                                              .Header = test::HeaderFields{.Conf = 0x0003}});
        // Going from 0x0003 to 0x0004 is the change below: country 2 without PAL gives 2 << 1 | 0
        // = 4.
        const Bytes After = test::MakeImage({.Kind = Layout::TwoLane,
                                             .Swapped = Swapped,
                                             .Header = test::HeaderFields{.Conf = 0x0004}});
        const OsConfChange Change{.Country = 2, .Pal = false};
        int Writes = 0;
        // Failing counts up from 0. The first run without an error is the one whose failing index
        // lies past the last write, so that index equals the number of writes.
        for (int Failing = 0;; ++Failing) {
            FailingAt File(Before, Failing);
            test::RecordingLog Log;
            const auto Error =
                test::ErrorMessage([&] { ChangeOsConf(File, "t.img", Change, Log); });
            if (!Error) {
                // A finished change must give exactly the image built with the new os_conf.
                EXPECT_EQ(File.Content(), After);
                EXPECT_EQ(Log.Lines.back(), "File successfully updated and saved.");
                Writes = Failing;
                break;
            }
            EXPECT_EQ(*Error, "Stream write error: Input/output error");
            // Whichever write fails, every byte must be back as it was before.
            EXPECT_EQ(File.Content(), Before) << "failing write " << Failing;
            EXPECT_NE(Log.Lines.back(), "File successfully updated and saved.");
        }
        // The os_conf byte, and the sum bytes from the high byte of the lane that holds it to
        // its low byte (the other lane's high byte between them keeps its value), one byte a
        // write.
        EXPECT_EQ(Writes, 4) << Swapped;
    }
}

// Countries and video standards as people type them: codes, English names and adjectives, in
// any letter case and with or without the blanks and hyphens between their parts, and numbers
// with leading zeros; nothing half typed, signed or padded.
TEST(OsHeader, CountriesAndVideoStandardsAsPeopleTypeThem) {
    // Leading zeros are accepted, so "00001" is 1, but a sign is refused even on zero. 126 and 128
    // name no country. A prefix such as "Germ", a surrounding blank, and "Switzerland" are
    // refused, while "Swiss French" gives 7 and "swiss-german" gives 8.
    const struct {
        const char* Text;
        int Number;  // -1: refused
    } Countries[] = {{"gb", 3},
                     {"GB", 3},
                     {"United Kingdom", 3},
                     {"great britain", 3},
                     {"uk", 3},
                     {"U.K.", 3},
                     {"gbr", 3},
                     {"British", 3},
                     {"us", 0},
                     {"USA", 0},
                     {"united states", 0},
                     {"American", 0},
                     {"de", 1},
                     {"deu", 1},
                     {"ger", 1},
                     {"German", 1},
                     {"West Germany", 1},
                     {"west-germany", 1},
                     {"WestGermany", 1},
                     {"fra", 2},
                     {"French", 2},
                     {"Swiss French", 7},
                     {"swiss-german", 8},
                     {"sau", 13},
                     {"Saudi Arabia", 13},
                     {"Dutch", 14},
                     {"nld", 14},
                     {"Czech", 15},
                     {"0", 0},
                     {"00", 0},
                     {"01", 1},
                     {"016", 16},
                     {"127", 127},
                     {"0127", 127},
                     {"16", 16},
                     {"-0", -1},
                     {"+1", -1},
                     {"128", -1},
                     {"17", -1},
                     {"126", -1},
                     {"00001", 1},
                     {"", -1},
                     {" de", -1},
                     {"de ", -1},
                     {"Germ", -1},
                     {"Switzerland", -1},
                     {"1 ", -1},
                     {"-", -1}};
    for (const auto& Row : Countries) {
        const Country* Found = ParseCountry(Row.Text);
        EXPECT_EQ(Found ? Found->Number : -1, Row.Number) << Row.Text;
    }
    // 50 and 60, with an optional Hz in any letter case and an optional blank before it, stand for
    // PAL and NTSC. PAL60 is refused, as is a trailing blank.
    const struct {
        const char* Text;
        int Pal;  // 1 PAL, 0 NTSC, -1 refused
    } Video[] = {{"PAL", 1},     {"pal", 1},   {"50", 1},     {"50Hz", 1},   {"50HZ", 1},
                 {"50 Hz", 1},   {"PAL50", 1}, {"pal-50", 1}, {"NTSC", 0},   {"60", 0},
                 {"60hz", 0},    {"60 Hz", 0}, {"NTSC60", 0}, {"SECAM", -1}, {"PAL60", -1},
                 {"50 Hz ", -1}, {"", -1}};
    for (const auto& Row : Video) {
        const std::optional<bool> Found = ParseVideo(Row.Text);
        // int{*Found} turns PAL into 1 and NTSC into 0 so they compare with the table.
        EXPECT_EQ(Found ? int{*Found} : -1, Row.Pal) << Row.Text;
    }
}

// Every word that completion offers names its country, and no word names two.
TEST(OsHeader, EachCountryWordNamesItsOwnCountryOnly) {
    // Every country's words are checked, so a word shared by two countries would parse to one of
    // them and fail for the other.
    for (const Country& Entry : Countries()) {
        for (const std::string& Word : CountryWords(Entry)) {
            const Country* Found = ParseCountry(Word);
            EXPECT_EQ(Found ? Found->Number : -1, Entry.Number) << Word;
        }
    }
    // The numbers are given as a range plus the lone 127.
    EXPECT_EQ(CountryNumbers(), "0 to 16 or 127");
    // A match at position 0 makes this text a prefix. The list opens with country 0, then country
    // 1, each given as code, name or number, with entries ended by semicolons.
    EXPECT_EQ(AcceptedCountries().find("us, USA or 0; de, Germany or 1;"), 0u);
}

}  // namespace
}  // namespace quorvex
