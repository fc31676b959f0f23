// --info and --json, --set-country and --set-video, and the six chips of TOS 1.0x, through
// quorvex-cli's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/chips/chips.h"
#include "engine/image/os_header.h"
#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::HeaderFields;
using test::JsonValue;
using test::Layout;

using test::CliRun;
using test::RunCli;

// A TOS 1.x image: the header and pseudo-random bytes, no sum.
Bytes Tos1(std::size_t Size, std::uint8_t Minor, const HeaderFields& Fields, bool Swapped) {
    Bytes Image = test::MakeRaw(Size, {0x60, 0x2E, 0x01, Minor});
    test::WriteHeader(Image, Fields);
    if (Swapped) {
        test::SwapPairs(Image);
    }
    return Image;
}

// An image of Size bytes that starts with Start, with a header of known fields.
Bytes WithHeader(std::size_t Size, std::initializer_list<std::uint8_t> Start) {
    Bytes Image = test::MakeRaw(Size, Start);
    test::WriteHeader(Image, {});
    return Image;
}

Bytes EmuTos() {
    return test::WithEmuTosMarker(WithHeader(524288, {0x60, 0x2E, 0x02, 0x06}));
}

const std::vector<std::string> InfoKeys{
    "file",    "size",    "byte_order", "version", "date",  "country", "country_code", "video",
    "os_base", "release", "machines",   "layout",  "holds", "sums",    "status",       "message"};

std::string Text(const JsonValue& Value) {
    if (Value.IsNull()) {
        return "null";
    }
    return Value.Type == JsonValue::Kind::Number ? std::to_string(static_cast<long>(Value.Number))
                                                 : Value.Text;
}

// The header's members in one line: byte order, version, date, country, code, video, base.
std::string HeaderSummary(const JsonValue& Json) {
    std::string Summary;
    for (const char* Key :
         {"byte_order", "version", "date", "country", "country_code", "video", "os_base"}) {
        // Appended piece by piece: "literal" + string trips a false -Wrestrict of mingw's GCC.
        Summary += Summary.empty() ? "" : " ";
        Summary += Text(Json[Key]);
    }
    return Summary;
}

// The layout and each sum as lane=ok or lane=wrong, the file's lane after an @ where it has one,
// checking each sum's form on the way.
std::string SumSummary(const JsonValue& Json) {
    std::string Summary = Text(Json["layout"]);
    for (const JsonValue& Sum : Json["sums"].Items) {
        EXPECT_EQ(Sum.Keys,
                  (std::vector<std::string>{"lane", "file_lane", "stored", "calculated", "ok"}));
        EXPECT_EQ(Sum["ok"].Bool, Sum["stored"].Text == Sum["calculated"].Text);
        for (const char* Key : {"stored", "calculated"}) {
            EXPECT_EQ(Sum[Key].Text.size(), 4u);
            EXPECT_EQ(Sum[Key].Text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        }
        Summary += ' ';
        Summary += Text(Sum["lane"]);
        Summary += Sum["file_lane"].IsNull() ? "" : "@";
        Summary += Sum["file_lane"].IsNull() ? "" : Text(Sum["file_lane"]);
        Summary += Sum["ok"].Bool ? "=ok" : "=wrong";
    }
    return Summary;
}

struct InfoRow {
    const char* Name;
    Bytes Image;
    const char* Header;  // as HeaderSummary gives it
    const char* Sums;    // as SumSummary gives it
    const char* Status;
    const char* Message;
    int Exit;
};

TEST(CliInfo, JsonOfEveryKindOfHeaderAndRoute) {
    const test::TempDir Dir;
    // 14680064 is 0xE00000, 16515072 0xFC0000.
    const InfoRow Rows[] = {
        {"tos492.img",
         test::MakeImage({.Kind = Layout::Tos4, .Minor = 0x92, .Header = HeaderFields{}}),
         "normal 4.92 1991-11-14 Germany de PAL 14680064", "whole null=ok", "correct", "null", 0},
        {"stbook.img",
         test::MakeImage({.Kind = Layout::StBook,
                          .Minor = 0x06,
                          .Swapped = true,
                          .Header = HeaderFields{.Date = 0x02291992, .Conf = 0x0005}}),
         "swapped 2.06 1992-02-29 France fr PAL 14680064", "half null=ok", "correct", "null", 0},
        // The high byte of os_conf is not the country's; no 30 February.
        {"tos206.img",
         test::MakeImage({.Kind = Layout::TwoLane,
                          .Minor = 0x06,
                          .WrongSums = 0b10,
                          .Header = HeaderFields{.Date = 0x02301991, .Conf = 0xAB20}}),
         "normal 2.06 null Hungary hu NTSC 14680064", "2 lanes HI@0=ok LO@1=wrong", "wrong", "null",
         1},
        // The machine's HI chip has the wrong sum; swapped, its bytes are the file's odd lane, as
        // the chip of each lane of a four-lane file is the other of its pair.
        {"tos206sw.img",
         test::MakeImage({.Kind = Layout::TwoLane,
                          .Minor = 0x06,
                          .Swapped = true,
                          .WrongSums = 0b01,
                          .Header = HeaderFields{.Conf = 0x001E}}),
         "swapped 2.06 1991-11-14 Czechoslovakia cs NTSC 14680064", "2 lanes HI@1=wrong LO@0=ok",
         "wrong", "null", 1},
        {"tos306sw.img",
         test::MakeImage({.Kind = Layout::FourLane,
                          .Minor = 0x06,
                          .Swapped = true,
                          .WrongSums = 0b0100,
                          .Header = HeaderFields{.Date = 0x12311990, .Conf = 0x00FF}}),
         "swapped 3.06 1990-12-31 All null PAL 14680064", "4 lanes 0@1=ok 1@0=ok 2@3=wrong 3@2=ok",
         "wrong", "null", 1},
        {"tos306.img",
         test::MakeImage({.Kind = Layout::FourLane,
                          .Minor = 0x06,
                          .WrongSums = 0b0100,
                          .Header = HeaderFields{.Date = 0x12311990, .Conf = 0x00FF}}),
         "normal 3.06 1990-12-31 All null PAL 14680064", "4 lanes 0@0=ok 1@1=ok 2@2=wrong 3@3=ok",
         "wrong", "null", 1},
        {"tos104.img",
         Tos1(196608, 0x04, {.Base = 0xFC0000, .Date = 0x04061989, .Conf = 0x0007}, false),
         "normal 1.04 1989-04-06 UK uk PAL 16515072", "null", "unsummed", "null", 0},
        {"tos162.img", Tos1(262144, 0x62, {.Date = 0x01011990, .Conf = 0x0000}, true),
         "swapped 1.62 1990-01-01 USA us NTSC 14680064", "null", "unsummed", "null", 0},
        {"etos.img", EmuTos(), "normal 2.06 1991-11-14 Germany de PAL 14680064", "null", "refused",
         "EmuTOS images have no control sum.", 2},
        {"tos404small.img", WithHeader(262144, {0x60, 0x2E, 0x04, 0x04}),
         "normal 4.04 1991-11-14 Germany de PAL 14680064", "null", "refused",
         "Unsupported TOS version or file size!", 2},
        {"noorder.img", WithHeader(524288, {0x60, 0x60, 0x04, 0x04}),
         "null null null null null null null", "null", "refused",
         "Invalid file format. Unable to determine byte order.", 2},
        {"small.img", WithHeader(100, {0x60, 0x2E, 0x04, 0x04}),
         "normal 4.04 1991-11-14 Germany de PAL 14680064", "null", "refused",
         "Unsupported file size. Only 512 KB and 256 KB images are supported.", 2},
    };
    for (const InfoRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::string Path = test::WriteImage(Dir, Row.Name, Row.Image);
        const CliRun Run = RunCli({"--info", "--json", Path});
        EXPECT_EQ(Run.Status, Row.Exit) << Run.Err;
        ASSERT_EQ(Run.Out.back(), '\n');
        ASSERT_EQ(Run.Out.find('\n'), Run.Out.size() - 1) << "one line";
        const JsonValue Json = test::ParseJson(Run.Out);
        EXPECT_EQ(Json.Keys, InfoKeys);
        EXPECT_EQ(Json["file"].Text, Path);
        EXPECT_EQ(Json["size"].Number, static_cast<double>(Row.Image.size()));
        EXPECT_EQ(HeaderSummary(Json), Row.Header);
        EXPECT_EQ(SumSummary(Json), Row.Sums);
        EXPECT_EQ(Text(Json["status"]), Row.Status);
        EXPECT_EQ(Text(Json["message"]), Row.Message);
        // The human block gives the same verdict, and the check's exit status is the same.
        const CliRun Block = RunCli({"--info", Path});
        EXPECT_EQ(Block.Status, Row.Exit);
        EXPECT_NE(Block.Out.find(std::string("\nStatus: ") + Row.Status), std::string::npos)
            << Block.Out;
        if (Row.Exit == 2) {
            EXPECT_EQ(Run.Err, "quorvex-cli: " + Path + ": " + Row.Message + "\n");
        } else {
            EXPECT_EQ(Run.Err, "");
        }
    }
}

TEST(CliInfo, EveryCountryOfTheListByItsNameAndCode) {
    const test::TempDir Dir;
    const struct {
        int Number;
        const char* Name;
        const char* Code;
    } Countries[] = {{0, "USA", "us"},          {1, "Germany", "de"},
                     {2, "France", "fr"},       {3, "UK", "uk"},
                     {4, "Spain", "es"},        {5, "Italy", "it"},
                     {6, "Sweden", "se"},       {7, "Swiss French", "sf"},
                     {8, "Swiss German", "sg"}, {9, "Turkey", "tr"},
                     {10, "Finland", "fi"},     {11, "Norway", "no"},
                     {12, "Denmark", "dk"},     {13, "Saudi Arabia", "sa"},
                     {14, "Netherlands", "nl"}, {15, "Czechoslovakia", "cs"},
                     {16, "Hungary", "hu"},     {127, "All", nullptr},
                     {17, nullptr, nullptr},    {126, nullptr, nullptr}};
    std::vector<std::string> Args{"--info", "--json"};
    for (const auto& Entry : Countries) {
        const auto Conf = static_cast<std::uint16_t>(Entry.Number << 1 | (Entry.Number & 1));
        const std::string Name = std::to_string(Entry.Number) + ".img";
        Args.push_back(test::WriteImage(
            Dir, Name,
            test::MakeImage({.Kind = Layout::TwoLane, .Header = HeaderFields{.Conf = Conf}})));
    }
    const CliRun Run = RunCli(Args);
    EXPECT_EQ(Run.Status, 0);
    std::istringstream Lines(Run.Out);
    std::string Line;
    for (const auto& Entry : Countries) {
        ASSERT_TRUE(std::getline(Lines, Line));
        const JsonValue Json = test::ParseJson(Line);
        EXPECT_EQ(Text(Json["country"]), Entry.Name == nullptr ? "null" : Entry.Name);
        EXPECT_EQ(Text(Json["country_code"]), Entry.Code == nullptr ? "null" : Entry.Code);
        EXPECT_EQ(Text(Json["video"]), Entry.Number % 2 == 1 ? "PAL" : "NTSC");
    }
    EXPECT_FALSE(std::getline(Lines, Line));
}

// The check's log names a lane by its place in the file, --info by its chip: for a byte-swapped
// file, whose lanes hold the chips of each pair exchanged, --info names both.
TEST(CliInfo, AByteSwappedFilesLanesAreNamedByChipAndByPlace) {
    const test::TempDir Dir;
    const std::string Path = test::WriteImage(
        Dir, "sw.img",
        test::MakeImage({.Kind = Layout::FourLane, .Swapped = true, .WrongSums = 0b0100}));
    EXPECT_NE(RunCli({"--check", Path}).Out.find("\nCRC mismatch for Fourth quarter!\n"),
              std::string::npos);
    const std::string Info = RunCli({"--info", Path}).Out;
    EXPECT_NE(Info.find("\n  Chip 2, the file's fourth lane (the file is byte-swapped): stored "),
              std::string::npos)
        << Info;
    EXPECT_NE(Info.find("\n  Chip 0, the file's second lane (the file is byte-swapped): "),
              std::string::npos);
    const std::string Normal =
        RunCli(
            {"--info", test::WriteImage(Dir, "n.img", test::MakeImage({.Kind = Layout::FourLane}))})
            .Out;
    EXPECT_NE(Normal.find("\n  Chip 2: stored "), std::string::npos) << Normal;
}

TEST(CliInfo, AFileThatCannotBeOpenedIsRefusedAndNothingIsWritten) {
    const test::TempDir Dir;
    const std::string Missing = Dir.File("missing.img");
    const std::string Good = test::WriteImage(Dir, "good.img", test::MakeImage({}));
    const auto Before = std::filesystem::last_write_time(Good);
    const CliRun Run = RunCli({"--info", "--json", Missing, Good});
    EXPECT_EQ(Run.Status, 2);
    std::istringstream Lines(Run.Out);
    std::string First, Second;
    ASSERT_TRUE(std::getline(Lines, First) && std::getline(Lines, Second));
    const JsonValue Json = test::ParseJson(First);
    EXPECT_TRUE(Json["size"].IsNull());
    EXPECT_TRUE(Json["byte_order"].IsNull());
    EXPECT_TRUE(Json["message"].Text.starts_with("Cannot open file \"" + Missing + "\". "));
    EXPECT_EQ(test::ParseJson(Second)["status"].Text, "correct");
    EXPECT_TRUE(Run.Err.starts_with("quorvex-cli: " + Missing + ": Cannot open file. ")) << Run.Err;
    EXPECT_EQ(std::filesystem::last_write_time(Good), Before);
}

struct SetCase {
    const char* Name;
    Layout Kind;
    bool Swapped;
    std::uint16_t Conf, Expected;
    std::vector<std::string> Options;
    std::vector<std::string> ValueLines;
    std::size_t ChangedBytes;  // os_conf's byte and the sum bytes that change with it
};

// Every byte of the result is the image that the new os_conf makes, its sums right: only
// os_conf's byte and the sums that cover it differ from before.
TEST(CliSetHeader, CountryAndVideoArePatchedWithTheirSumsInOneStep) {
    const test::TempDir Dir;
    const SetCase Cases[] = {
        {"tos206.img",
         Layout::TwoLane,
         false,
         0x0003,
         0x0005,
         {"--set-country", "fr"},
         {"Country: Germany (de) -> France (fr)"},
         3},
        {"tos306.img",
         Layout::FourLane,
         false,
         0x5A03,
         0x5A1C,
         {"--set-video", "60 Hz", "--set-country=014"},
         {"Country: Germany (de) -> Netherlands (nl)", "Video standard: PAL -> NTSC"},
         3},
        {"tos404sw.img",
         Layout::Tos4,
         true,
         0x0000,
         0x0011,
         {"--set-country", "swiss-german", "--set-video=pal"},
         {"Country: USA (us) -> Swiss German (sg)", "Video standard: NTSC -> PAL"},
         3},
        {"stbook.img",
         Layout::StBook,
         false,
         0x00FE,
         0x00FF,
         {"--set-video", "PAL50"},
         {"Video standard: NTSC -> PAL"},
         3},
    };
    for (const SetCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto Image = [&](std::uint16_t Conf) {
            return test::MakeImage(
                {.Kind = Case.Kind, .Swapped = Case.Swapped, .Header = HeaderFields{.Conf = Conf}});
        };
        const Bytes Before = Image(Case.Conf);
        const Bytes Expected = Image(Case.Expected);
        const std::string Path = test::WriteImage(Dir, Case.Name, Before);
        std::vector<std::string> Args = Case.Options;
        Args.push_back(Path);
        const CliRun Run = RunCli(Args);
        EXPECT_EQ(Run.Status, 0) << Run.Out << Run.Err;
        const Bytes After = test::ReadImage(Path);
        EXPECT_EQ(After, Expected);
        EXPECT_LE(test::DiffOffsets(Before, After).size(), Case.ChangedBytes);
        std::string Lines = "\nChanging the OS header of " + std::string(Case.Name) + ".\n";
        for (const std::string& Line : Case.ValueLines) {
            Lines += Line + "\n";
        }
        EXPECT_TRUE(Run.Out.starts_with(Lines + "\nFile name: " + Case.Name + "\n")) << Run.Out;
        EXPECT_TRUE(Run.Out.ends_with("! Fixing...\nFile successfully updated and saved.\n"))
            << Run.Out;
        EXPECT_EQ(RunCli({"--check", Path}).Status, 0);

        // Asked again, nothing changes and nothing is written.
        const CliRun Again = RunCli(Args);
        EXPECT_EQ(Again.Status, 0);
        EXPECT_TRUE(Again.Out.ends_with("\nCRC is already correct.\n")) << Again.Out;
        EXPECT_EQ(test::ReadImage(Path), Expected);
    }
}

// A change asked for is told as a change, never as a repair: in --brief, its dry run and the
// summary; where it also completes the sums that a cut change left, it says so.
TEST(CliSetHeader, BriefAndSummaryTellAChangeAsChanged) {
    const test::TempDir Dir;
    const auto Germany = [] {
        return test::MakeImage({.Kind = Layout::TwoLane, .Header = HeaderFields{.Conf = 0x0003}});
    };
    Bytes Cut = Germany();
    StoreOsConf(Cut, false, 0x0005);  // os_conf written, its lane's sum not yet
    const std::string A = test::WriteImage(Dir, "a.img", Germany());
    const std::string B = test::WriteImage(Dir, "b.img", Germany());
    const std::string C = test::WriteImage(Dir, "cut.img", Cut);

    CliRun Dry = RunCli({"--dry-run", "--brief", "--set-country", "fr", A, C});
    EXPECT_EQ(Dry.Out, A + ": would be changed\n" + C + ": would be changed, sums repaired\n");
    EXPECT_EQ(Dry.Err,
              "quorvex-cli: 2 files: 1 would be changed, 1 would be changed with sums "
              "repaired\n");

    const CliRun Run = RunCli({"--brief", "--set-country", "fr", A, B, C});
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Out, A + ": changed\n" + B + ": changed\n" + C + ": changed, sums repaired\n");
    EXPECT_EQ(Run.Err, "quorvex-cli: 3 files: 2 changed, 1 changed with sums repaired\n");
    const Bytes France =
        test::MakeImage({.Kind = Layout::TwoLane, .Header = HeaderFields{.Conf = 0x0005}});
    EXPECT_EQ(test::ReadImage(C), France);

    // Asked again there is nothing to change.
    EXPECT_EQ(RunCli({"--brief", "--set-country", "fr", A}).Out, A + ": correct\n");
}

TEST(CliSetHeader, UnknownValuesRefusedImagesAndWrongSumsChangeNothing) {
    const test::TempDir Dir;
    const Bytes Good = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string Path = test::WriteImage(Dir, "good.img", Good);
    const struct {
        std::vector<std::string> Args;
        std::string Reason;
    } Usage[] = {
        {{"--set-country", "xx", Path},
         "unknown country 'xx'; give one of: " + AcceptedCountries()},
        {{"--set-country", "17", Path},
         "unknown country '17'; give one of: " + AcceptedCountries()},
        {{"--set-video", "SECAM", Path},
         "unknown video standard 'SECAM'; give " + std::string(AcceptedVideo)},
        {{Path, "--set-video"}, "--set-video takes PAL or NTSC"},
        {{"--set-country", "de"}, "no image given"},
        {{"--check", "--set-country", "de", Path}, "--check goes with images or --chips only"},
        {{"--info", "--set-video", "PAL", Path},
         "--info, --set-country or --set-video, --chips, --split, --join, --swap, --verify, --diff "
         "and "
         "--self-test exclude each other"},
        {{"--json", Path}, "--json goes with --info, --split, --verify or --diff only"},
    };
    for (const auto& Case : Usage) {
        const CliRun Run = RunCli(Case.Args);
        EXPECT_EQ(Run.Status, 2);
        EXPECT_EQ(Run.Out, "");
        EXPECT_EQ(Run.Err, "quorvex-cli: " + Case.Reason + "\nTry 'quorvex-cli --help'\n");
    }
    EXPECT_EQ(test::ReadImage(Path), Good);

    // An image the check refuses is refused with the check's lines; one with a wrong sum is
    // left for a repair, since a new sum would hide what made it wrong.
    const Bytes Six = Tos1(196608, 0x04, {}, false);
    const std::string Refused = test::WriteImage(Dir, "tos104.img", Six);
    const Bytes Wrong = test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b1});
    const std::string WrongPath = test::WriteImage(Dir, "wrong.img", Wrong);
    CliRun Run = RunCli({"--set-country", "de", Refused, WrongPath});
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Err, "quorvex-cli: " + Refused +
                           ": Unsupported file size. Only 512 KB and 256 KB images are supported.\n"
                           "quorvex-cli: 2 files: 1 wrong, 1 refused\n");
    EXPECT_NE(Run.Out.find("\nFile size: 196608 bytes\nError: Unsupported file size."),
              std::string::npos)
        << Run.Out;
    EXPECT_TRUE(
        Run.Out.ends_with("\nCRC mismatch for First quarter!\nNo change written: a sum "
                          "is wrong already; repair the image first.\n"))
        << Run.Out;
    // A video standard that os_conf does not say yet: one that it says already would be a change
    // cut short, whose sums the change completes.
    EXPECT_EQ(RunCli({"--set-video", (Wrong[29] & 1) != 0 ? "NTSC" : "PAL", WrongPath}).Status, 1);
    EXPECT_EQ(test::ReadImage(Refused), Six);
    EXPECT_EQ(test::ReadImage(WrongPath), Wrong);
}

// The ST's six chips: split in the machine's order, named hi0 lo0 ... lo2, joined back.
TEST(CliSixChips, SplitAndJoinGoRoundWithoutASum) {
    for (const bool Swapped : {false, true}) {
        SCOPED_TRACE(Swapped);
        const test::TempDir Dir;
        const Bytes MachineOrder = Tos1(196608, 0x02, {.Base = 0xFC0000}, false);
        const Bytes Original = Tos1(196608, 0x02, {.Base = 0xFC0000}, Swapped);
        const std::string Image = test::WriteImage(Dir, "tos102.img", Original);
        const CliRun Split = RunCli({"--split", Image});
        ASSERT_EQ(Split.Status, 0) << Split.Out << Split.Err;
        EXPECT_TRUE(Split.Out.starts_with(
            "\nFile name: tos102.img\nFile size: 196608 bytes\nTOS 1.02 image of 196608 bytes: "
            "TOS 1.x carries no control sum, so none is checked.\n"))
            << Split.Out;
        std::vector<std::string> Chips;
        for (const std::string& Name : ChipFileNames("tos102", SixChipCount)) {
            Chips.push_back(Dir.File(Name));
        }
        const std::vector<Bytes> Expected = SplitSixChips(MachineOrder);
        for (std::size_t K = 0; K < 6; ++K) {
            EXPECT_EQ(test::ReadImage(Chips[K]), Expected[K]) << Chips[K];
            EXPECT_NE(Split.Out.find(" written to " + Chips[K] + ".\n"), std::string::npos);
        }
        // hi0 holds the even bytes of the first 64 KB: the start of the header.
        EXPECT_EQ(test::ReadImage(Chips[0])[0], 0x60);
        EXPECT_EQ(test::ReadImage(Chips[1])[0], 0x2E);

        const std::string Joined = Dir.File("joined.img");
        std::vector<std::string> Args{"--join", Joined};
        Args.insert(Args.end(), Chips.begin(), Chips.end());
        const CliRun Join = RunCli(Args);
        EXPECT_EQ(Join.Status, 0) << Join.Out << Join.Err;
        EXPECT_TRUE(Join.Out.ends_with("TOS 1.x carries no control sum, so none is checked.\n"));
        EXPECT_EQ(test::ReadImage(Joined), MachineOrder);
        // --chips takes the six as --join does, and writes nothing, even asked to repair.
        for (const bool Repair : {false, true}) {
            std::vector<std::string> Set{"--chips"};
            if (Repair) {
                Set.emplace_back("--repair");
            }
            Set.insert(Set.end(), Chips.begin(), Chips.end());
            const CliRun Checked = RunCli(Set);
            EXPECT_EQ(Checked.Status, 0) << Checked.Out << Checked.Err;
            EXPECT_TRUE(Checked.Out.starts_with("\nFile name: tos102_hi0.bin + tos102_lo0.bin + "))
                << Checked.Out;
            EXPECT_TRUE(
                Checked.Out.ends_with("TOS 1.x carries no control sum, so none is checked.\n"));
        }
        EXPECT_EQ(test::ReadImage(Chips[0]), Expected[0]);

        // Five chips are no set, and a --lanes that is not six is refused.
        Args.pop_back();
        EXPECT_EQ(RunCli(Args).Err,
                  "quorvex-cli: --join takes OUT and 2, 4 or 6 chip files\nTry 'quorvex-cli "
                  "--help'\n");
        const CliRun Lanes = RunCli({"--split", "--force", "--lanes", "2", Image});
        EXPECT_EQ(Lanes.Status, 2);
        EXPECT_EQ(Lanes.Err, "quorvex-cli: " + Image +
                                 ": The image goes into its 6 chips; it is not split into 2.\n");
    }
}

// A 512 KB TOS 2.x file that either reading fits is refused by every command, with a line that
// names both readings and the option; --as settles it, and each reading writes its own sums.
TEST(CliAs, SettlesAFileThatTwoReadingsFit) {
    const test::TempDir Dir;
    Bytes Unclear = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b01});
    Unclear.resize(2 * test::Size256K, 0xFF);
    const std::string Path = test::WriteImage(Dir, "unclear.img", Unclear);
    for (const std::vector<std::string>& Args :
         std::initializer_list<std::vector<std::string>>{{Path},
                                                         {"--check", Path},
                                                         {"--info", Path},
                                                         {"--split", Path},
                                                         {"--set-country", "de", Path}}) {
        SCOPED_TRACE(Args[0]);
        const CliRun Run = RunCli(Args);
        EXPECT_EQ(Run.Status, 2);
        const std::string Said = Run.Out + Run.Err;
        EXPECT_NE(Said.find("either a 256 KB TOS 2.x image followed by fill or an ST-Book image"),
                  std::string::npos)
            << Said;
        EXPECT_NE(Said.find("--as 256k or --as st-book"), std::string::npos);
        EXPECT_EQ(test::ReadImage(Path), Unclear);
    }
    EXPECT_NE(RunCli({"--info", "--as", "256k", Path}).Out.find("Status: wrong"),
              std::string::npos);
    EXPECT_EQ(RunCli({"--as", "256k", Path}).Status, 0);
    const Bytes As256K = test::ReadImage(Path);
    EXPECT_EQ(test::DiffOffsets(Unclear, As256K), (std::vector<std::size_t>{262140, 262142}));
    // The odd lane's sum is right, and the ST-Book sum would go over its low byte.
    test::WriteBytes(Path, Unclear);
    const CliRun OverALaneSum = RunCli({"--as", "st-book", Path});
    EXPECT_EQ(OverALaneSum.Status, 2);
    EXPECT_NE(OverALaneSum.Out.find("reading it as an ST-Book image would write over them"),
              std::string::npos)
        << OverALaneSum.Out;
    EXPECT_EQ(test::ReadImage(Path), Unclear);
    const Bytes Book = test::MakeImage({.Kind = Layout::StBook, .WrongSums = 1});
    test::WriteBytes(Path, Book);
    EXPECT_EQ(RunCli({"--as", "st-book", Path}).Status, 0);
    EXPECT_EQ(test::DiffOffsets(Book, test::ReadImage(Path)).back(), 262143u);
    EXPECT_EQ(RunCli({"--as", "book", Path}).Status, 2);
    EXPECT_EQ(RunCli({"--chips", "--as", "256k", Path, Path}).Status, 2);
}

// A switch board's file of four slots is checked slot by slot, with the exit status over all of
// them, repaired in the one slot that needs it, and described slot by slot.
TEST(CliSlots, ABoardIsCheckedRepairedAndDescribedSlotBySlot) {
    const test::TempDir Dir;
    Bytes Board;
    for (const Bytes& Slot :
         {test::MakeImage({.Kind = Layout::TwoLane, .Minor = 6}),
          test::MakeImage({.Kind = Layout::TwoLane, .Minor = 2, .WrongSums = 0b10, .Seed = 3}),
          test::MakeRaw(test::Size256K, {0x60, 0x2E, 1, 4}), Bytes(test::Size256K, 0xFF)}) {
        Board.insert(Board.end(), Slot.begin(), Slot.end());
    }
    const std::string Path = test::WriteImage(Dir, "board.img", Board);
    const CliRun Checked = RunCli({"--check", Path});
    EXPECT_EQ(Checked.Status, 1);
    EXPECT_NE(Checked.Out.find("Slot 1 of 4, at offset 262144 (0x40000): TOS 2.02.\n"),
              std::string::npos)
        << Checked.Out;
    EXPECT_NE(RunCli({"--info", Path}).Out.find("  Slot 3, at offset 786432 (0xC0000): empty\n"),
              std::string::npos);
    EXPECT_EQ(RunCli({Path}).Status, 0);
    for (const std::size_t Offset : test::DiffOffsets(Board, test::ReadImage(Path))) {
        EXPECT_TRUE(Offset == 524285 || Offset == 524287) << Offset;
    }
    EXPECT_EQ(RunCli({"--check", Path}).Status, 0);
    EXPECT_NE(RunCli({"--info", "--json", Path}).Out.find("\"slots\":[{\"slot\":0,\"offset\":0,"),
              std::string::npos);
}

// A 192 KB file whose header names a later TOS is a dump cut short, whatever the command; a
// TOS 1.04 image of that size stays unsummed.
TEST(CliCutShort, ADumpOfALaterTosIsRefusedAndTos1StaysUnsummed) {
    const test::TempDir Dir;
    for (const std::uint8_t Major : {std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{4}}) {
        SCOPED_TRACE(int{Major});
        const std::string Path =
            test::WriteImage(Dir, "cut.img", test::MakeRaw(196608, {0x60, 0x2E, Major, 6}));
        const std::string Says = "The header says TOS " + std::to_string(Major) +
                                 ".06, but the file has 196608 bytes, the size of a TOS 1.x ROM";
        for (const std::vector<std::string>& Args : std::initializer_list<std::vector<std::string>>{
                 {"--check", Path}, {"--info", Path}, {"--split", Path}}) {
            const CliRun Run = RunCli(Args);
            EXPECT_EQ(Run.Status, 2) << Args[0];
            EXPECT_NE((Run.Out + Run.Err).find(Says), std::string::npos) << Run.Out << Run.Err;
            EXPECT_EQ(Run.Err.find("TOS 1.x carries no control sum"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(Dir.File("cut_hi0.bin")));
    }
    const std::string Tos104 =
        test::WriteImage(Dir, "tos104.img", test::MakeRaw(196608, {0x60, 0x2E, 1, 4}));
    EXPECT_NE(RunCli({"--info", Tos104}).Out.find("unsummed"), std::string::npos);
    EXPECT_EQ(RunCli({"--split", Tos104}).Status, 0);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("tos104_lo2.bin")));
}

}  // namespace
}  // namespace quorvex
