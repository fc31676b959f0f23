// quorvex-cli end to end through its entry: output lines, exit statuses, --check.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/crc/crc16_forms.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "testing/wrong_crc_forms.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

using test::CliRun;
using test::RunCli;

class CliTest : public ::testing::Test {
  protected:
    // Puts Content into the test's own directory under Name and returns the full path, which the
    // tool is then given as an argument.
    std::string Write(const std::string& Name, const Bytes& Content) {
        return test::WriteImage(Dir, Name, Content);
    }
    static Bytes Read(const std::string& Path) { return test::ReadImage(Path); }

    // Each test gets a fresh fixture, so Dir holds only what that test writes. The file counts in
    // ChipsCliTest rely on this to show that nothing else was left behind.
    test::TempDir Dir;
};

// One run handles the images in the order given. A repaired image still gives ExitOk, and an image
// that fails to open makes the whole run fail without stopping the images after it.
TEST_F(CliTest, RepairsEachImageInTurnAndGoesOnAfterAnError) {
    const std::string Good = Write("good.img", test::MakeImage({}));
    // WrongSums is a bit mask over the image's sums: bit 0 spoils the first one. Elsewhere 0b10,
    // 0b0100 and 0b1000 give the second, third and fourth quarter.
    const std::string Bad = Write("bad.img", test::MakeImage({.WrongSums = 1}));
    const std::string Missing = Dir.File("missing.img");

    CliRun Result = RunCli({Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitOk);
    // The leading newline anchors the match at the start of a line, so a longer line that merely
    // ends this way would not pass.
    EXPECT_NE(Result.Out.find("\nCRC is already correct.\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("\nCRC mismatch! Fixing...\nFile successfully updated and saved.\n"),
              std::string::npos);
    // After the repair the file equals a correctly built image byte for byte, so the repair
    // changed only what WrongSums had spoiled.
    EXPECT_EQ(Read(Bad), test::MakeImage({}));

    Result = RunCli({Missing, Good});
    // The missing image comes first, so its error line opens stdout. Good is still processed after
    // it, as the search below shows.
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // The system's own text follows; its wording differs between systems.
    EXPECT_TRUE(Result.Out.starts_with("Error: Cannot open file \"" + Missing + "\". "))
        << Result.Out;
    EXPECT_NE(Result.Out.find("CRC is already correct."), std::string::npos);
}

// --check only reports. A wrong sum gives its own status, ExitWrongSum, which is distinct from
// ExitFailure, and the file on disk is left as it was.
TEST_F(CliTest, CheckReportsWrongSumsAndNeverWrites) {
    // Bit 3 of the mask spoils the fourth of the four lane sums, so the report names the Fourth
    // quarter.
    const Bytes Wrong = test::MakeImage({.Kind = test::Layout::FourLane, .WrongSums = 0b1000});
    const std::string Bad = Write("bad.img", Wrong);
    const std::string Good = Write("good.img", test::MakeImage({.Kind = test::Layout::TwoLane}));

    CliRun Result = RunCli({"--check", Good, Bad});
    EXPECT_EQ(Result.Status, cli::ExitWrongSum);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Fourth quarter!\n"), std::string::npos);
    // Neither the repair's progress word nor its saved line may appear, since --check must not
    // write.
    EXPECT_EQ(Result.Out.find("Fixing"), std::string::npos);
    EXPECT_EQ(Result.Out.find("File successfully updated and saved."), std::string::npos);
    EXPECT_EQ(Read(Bad), Wrong);

    EXPECT_EQ(RunCli({"--check", Good}).Status, cli::ExitOk);
    // A wrong sum plus a 10-byte file that is no image: the refusal outranks the wrong sum, so the
    // status is ExitFailure rather than ExitWrongSum.
    EXPECT_EQ(RunCli({"--check", Bad, Write("small.img", Bytes(10))}).Status, cli::ExitFailure);
}

TEST_F(CliTest, EveryFailedImageIsNamedOnStandardError) {
    const std::string Good = Write("good.img", test::MakeImage({}));
    // Written empty and then enlarged to 2^31 bytes, which is 2 GiB. This file is too large, while
    // the 10-byte one is too small.
    const std::string Huge = Write("huge.img", {});
    std::filesystem::resize_file(Huge, std::uintmax_t{1} << 31);
    const std::string Small = Write("small.img", Bytes(10));
    const CliRun Result = RunCli({Good, Huge, Small});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // The stdout line of an image refused before its first line stays as it was.
    EXPECT_NE(Result.Out.find("CRC is already correct.\nError: Range check error\n\nFile name: "
                              "small.img\n"),
              std::string::npos)
        << Result.Out;
    // Each refusal is followed by what the bytes say the file is.
    const std::string NotTos =
        ": This is not a TOS image: a TOS ROM image starts with 60 2E, or 2E 60 when it is "
        "byte-swapped.\n";
    // On stderr each refused file gets its reason and then the "not a TOS image" line, in argument
    // order. The summary line comes last and counts every file given. The full path appears here,
    // whereas stdout shows only the base name.
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Huge + ": Range check error\n" +
                              "quorvex-cli: " + Huge + NotTos + "quorvex-cli: " + Small +
                              ": Unsupported file size. Only 512 KB and 256 KB images are "
                              "supported.\n" +
                              "quorvex-cli: " + Small + NotTos +
                              "quorvex-cli: 3 files: 1 correct, 2 refused\n");
}

// Names that no file system here would take still reach the log, in the open error.
TEST_F(CliTest, NamesWithControlCharactersArePrintedEscaped) {
    // Neither name is ever written, so opening it fails and the raw name reaches the error text.
    // The name holds ESC, BEL and a newline that would forge an extra "Error:" line.
    const std::string Evil = Dir.File("evil\x1b]0;owned\x07\nError: fake.img");
    const std::string Clear = Dir.File("gone\x1b[2J.img");
    const CliRun Result = RunCli({Evil, Clear});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // Both streams are walked through pointers so that comparing with &Result.Err can pick the
    // line count each stream must have.
    for (const std::string* Text : {&Result.Out, &Result.Err}) {
        EXPECT_EQ(Text->find('\x1b'), std::string::npos);
        EXPECT_EQ(Text->find('\x07'), std::string::npos);
        // One line per image on stdout (the empty line comes only with a file), and on stderr
        // the summary after them.
        EXPECT_EQ(std::count(Text->begin(), Text->end(), '\n'), Text == &Result.Err ? 3 : 2)
            << *Text;
    }
    // Each control byte becomes \x followed by two upper-case hex digits: ESC is \x1B, BEL is \x07
    // and the newline is \x0A. The forged line therefore stays inside the one real line.
    EXPECT_NE(Result.Out.find("evil\\x1B]0;owned\\x07\\x0AError: fake.img"), std::string::npos)
        << Result.Out;
    EXPECT_NE(Result.Err.find("gone\\x1B[2J.img"), std::string::npos) << Result.Err;
}

TEST_F(CliTest, SelfTestHelpVersionAndUsageErrors) {
    const CliRun SelfTest = RunCli({"--self-test"});
    // The exact text, including its leading empty line, is the whole stdout of a passing
    // self-test.
    EXPECT_EQ(SelfTest.Out, "\nCRC test value for \"123456789\": 31C3 (Expected: 31C3)\n");
    EXPECT_EQ(SelfTest.Status, cli::ExitOk);
    const CliRun Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, cli::ExitOk);
    // An rfind at position 0 that returns 0 is a starts-with check.
    EXPECT_EQ(Help.Out.rfind("Usage: quorvex-cli", 0), 0u);
    // The expected line is built from the build's version macro, so the test follows whatever
    // version the build defines.
    EXPECT_EQ(RunCli({"--version"}).Out, "quorvex-cli " QUORVEX_PROJECT_VERSION "\n");

    // A usage error is its reason and a pointer to --help, each one line, and nothing else.
    const char* const Exclusive =
        "--info, --set-country or --set-video, --chips, --split, --join, --swap, --verify, --diff "
        "and "
        "--self-test exclude each other";
    // Appended to each descriptor path in the table below, which makes the path the first word of
    // the reason.
    const std::string Descriptor =
        " names an open descriptor, as - does: a change in place needs the file's own name "
        "(--check and --info read it)";
    // Each row is one command line that must be refused and the exact reason expected. Some rows
    // show that a missing --lanes value gets the same reason as a bad one, and that close
    // misspellings get a suggestion. An unnormalised path such as //proc/./4711/fd/3 is still
    // recognised as a descriptor, and an option holding ESC is escaped in its reason.
    const struct {
        std::vector<std::string> Args;
        std::string Reason;
    } Usage[] = {
        {{}, "no image given"},
        {{"--check"}, "no image given"},
        {{"--frobnicate", "x.img"}, "unknown option '--frobnicate'"},
        {{"--self-test", "x.img"}, "--self-test takes no images"},
        {{"--split"}, "no image given"},
        {{"--split", "--lanes", "3", "x.img"}, "--lanes takes 2 or 4"},
        {{"--split", "x.img", "--lanes"}, "--lanes takes 2 or 4"},
        {{"--lanes", "2", "x.img"}, "--lanes goes with --split or --diff only"},
        {{"--force", "x.img"}, "--force goes with --split, --join or --swap only"},
        {{"--check", "--split", "x.img"}, "--check goes with images or --chips only"},
        {{"--split", "--join", "out.img", "a.bin", "b.bin"}, Exclusive},
        {{"--join", "out.img", "a.bin", "b.bin", "c.bin"},
         "--join takes OUT and 2, 4 or 6 chip files"},
        {{"--join", "out.img", "a.bin"}, "--join takes OUT and 2, 4 or 6 chip files"},
        {{"--chips", "a.bin"}, "--chips takes 2, 4 or 6 chip files"},
        {{"--chips", "a.bin", "b.bin", "c.bin"}, "--chips takes 2, 4 or 6 chip files"},
        {{"--verfy", "x.img"}, "unknown option '--verfy'; did you mean '--verify'?"},
        {{"--lane=2", "x.img"}, "unknown option '--lane=2'; did you mean '--lanes'?"},
        {{"--swap", "in.img"}, "--swap takes IN and OUT"},
        {{"--info"}, "no image given"},
        {{"-"}, "- (standard input) goes with --check only: a repair needs a file"},
        // The names of a descriptor lead to whatever the shell opened: no change through them.
        {{"/dev/stdin"}, "/dev/stdin" + Descriptor},
        {{"x.img", "/proc/self/fd/0"}, "/proc/self/fd/0" + Descriptor},
        {{"--set-country", "fr", "//proc/./4711/fd/3"}, "//proc/./4711/fd/3" + Descriptor},
        {{"--chips", "--repair", "/dev/fd/3", "/dev/fd/4"}, "/dev/fd/3" + Descriptor},
        {{"--repair", "x.img"}, "--repair goes with --chips only"},
        {{"--check", "--chips", "--repair", "a", "b"}, "--check and --repair exclude each other"},
        {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
    };
    // Every usage error gives ExitFailure, nothing on stdout, and exactly two stderr lines: the
    // reason with the tool's prefix, then the pointer to --help.
    for (const auto& Case : Usage) {
        const CliRun Result = RunCli(Case.Args);
        EXPECT_EQ(Result.Status, cli::ExitFailure);
        EXPECT_TRUE(Result.Out.empty());
        EXPECT_EQ(Result.Err.rfind("quorvex-cli: ", 0), 0u);
        EXPECT_EQ(Result.Err, "quorvex-cli: " + Case.Reason + "\nTry 'quorvex-cli --help'\n");
    }
}

// "--" ends the options: what follows is an image even when it begins with a dash.
// A fast pass that disagrees with the bit loop fails the self-test: exit status 1, with --quiet
// too, where nothing is printed.
TEST_F(CliTest, SelfTestWithAWrongFastPassExitsWithOne) {
    // The portable form is paired with a known-wrong form from the test helpers. Planted keeps
    // this pair in place until the test ends, and the failure expected below shows that the
    // self-test uses the wrong form.
    const std::array<const Crc16Form*, 2> Forms{&PortableCrc16Form, &test::WrongCrc16Forms[0]};
    const ScopedCrc16Forms Planted(Forms);
    const CliRun Told = RunCli({"--self-test"});
    // The printed value still matches 31C3, yet the status is ExitWrongSum. The added second line
    // says that the fast passes disagree with that value.
    EXPECT_EQ(Told.Status, cli::ExitWrongSum);
    EXPECT_EQ(Told.Out,
              "\nCRC test value for \"123456789\": 31C3 (Expected: 31C3)\n"
              "The fast CRC passes do not give the expected value: checks are wrong.\n");
    // With --quiet both streams stay empty, so the exit status alone carries the failure.
    const CliRun Quiet = RunCli({"--self-test", "--quiet"});
    EXPECT_EQ(Quiet.Status, cli::ExitWrongSum);
    EXPECT_EQ(Quiet.Out, "");
    EXPECT_EQ(Quiet.Err, "");
}

TEST_F(CliTest, DoubleDashEndsTheOptions) {
    // The image is named "--check" and has a wrong sum, so a repair of it proves that the name was
    // taken as a file and not as the option.
    const std::string Dashed = Write("--check", test::MakeImage({.WrongSums = 1}));
    const std::filesystem::path Previous = std::filesystem::current_path();
    // The dashed name is relative, so both runs must happen from inside Dir. The old directory is
    // restored straight after the runs, before any expectation can fail.
    std::filesystem::current_path(Dir.Path());
    const CliRun Result = RunCli({"--", "--check"});
    // This runs after the repair, so --info reads the repaired file. Its header is "File:", unlike
    // the repair's "File name:".
    const CliRun Info = RunCli({"--info", "--", "--check"});
    std::filesystem::current_path(Previous);
    EXPECT_EQ(Result.Status, cli::ExitOk);  // a repair of the file named --check
    EXPECT_TRUE(Result.Out.starts_with("\nFile name: --check\n")) << Result.Out;
    EXPECT_NE(Result.Out.find("\nFile successfully updated and saved.\n"), std::string::npos);
    EXPECT_EQ(Read(Dashed), test::MakeImage({}));
    EXPECT_EQ(Info.Status, cli::ExitOk);
    EXPECT_TRUE(Info.Out.starts_with("\nFile: --check\n")) << Info.Out;
}

// A buffer that takes nothing, as standard output on a full disk.
class FullBuffer : public std::streambuf {
  protected:
    // Returning eof tells the stream that the character could not be put, so the stream's state
    // turns bad.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Reporting 0 characters written for every bulk write makes each insertion fail like a full
    // device.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Every command is listed once, and each must end with ExitFailure and exactly one stderr line
// naming the failed write. A fresh stream and error buffer per command keep one run's state and
// text out of the next. Args[0] labels which command failed.
TEST_F(CliTest, EveryCommandFailsWithALineWhenStandardOutputCannotBeWritten) {
    for (const std::vector<std::string>& Args : test::EveryCommand(Dir)) {
        FullBuffer Full;
        std::ostream Out(&Full);
        std::ostringstream Err;
        EXPECT_EQ(cli::Run(Args, Out, Err), cli::ExitFailure) << Args[0];
        const std::string Line = Err.str();
        EXPECT_TRUE(Line.starts_with("quorvex-cli: cannot write standard output")) << Line;
        EXPECT_EQ(std::count(Line.begin(), Line.end(), '\n'), 1) << Line;
    }
}

// Adds helpers for tests that write, read and count several chip files in the fixture's directory.
class ChipsCliTest : public CliTest {
  protected:
    // Writes Chips beside each other as the files Names and returns their paths.
    std::vector<std::string> WriteChips(const std::vector<std::string>& Names,
                                        const std::vector<Bytes>& Chips) {
        // Chips is indexed by the position in Names, so it needs at least as many entries as
        // Names.
        std::vector<std::string> Paths;
        for (std::size_t K = 0; K < Names.size(); ++K) {
            Paths.push_back(Write(Names[K], Chips[K]));
        }
        return Paths;
    }
    // Keeps the order of Paths, so the result can be compared with a SplitChips vector directly.
    std::vector<Bytes> ReadAll(const std::vector<std::string>& Paths) {
        std::vector<Bytes> Contents;
        for (const std::string& Path : Paths) {
            Contents.push_back(Read(Path));
        }
        return Contents;
    }
    // directory_iterator does not recurse, so this is the number of entries directly in Dir, chip
    // files and temporaries alike.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(Dir.Path()),
                          std::filesystem::directory_iterator()));
    }
};

// Args is taken by value, so the caller's vector is untouched and the appended copy is returned.
std::vector<std::string> With(std::vector<std::string> Args, const std::vector<std::string>& More) {
    Args.insert(Args.end(), More.begin(), More.end());
    return Args;
}

// Each image goes into chips in the machine's byte order and comes back whole: the chips check
// as the image, the join gives the image in the machine's order, and a swap gives back a
// byte-swapped original.
TEST_F(ChipsCliTest, SplitAndJoinGoRoundToTheSameBytes) {
    // Lanes left null means the split is run without --lanes and must find the chip count from the
    // image's own route. Suffixes give the file names the split must create: _hi and _lo for two
    // chips, _0 to _3 for four.
    const struct {
        Layout Kind;
        bool Swapped;
        const char* Lanes;  // nullptr: the route's own
        std::vector<std::string> Suffixes;
    } Cases[] = {
        {Layout::TwoLane, false, nullptr, {"_hi.bin", "_lo.bin"}},
        {Layout::FourLane, false, nullptr, {"_0.bin", "_1.bin", "_2.bin", "_3.bin"}},
        {Layout::FourLane, true, nullptr, {"_0.bin", "_1.bin", "_2.bin", "_3.bin"}},
        {Layout::TwoLane, true, "2", {"_hi.bin", "_lo.bin"}},
        {Layout::Tos4, false, "2", {"_hi.bin", "_lo.bin"}},
        {Layout::StBook, true, "4", {"_0.bin", "_1.bin", "_2.bin", "_3.bin"}},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        // A distinct stem per case keeps each case's files apart in the shared directory, and
        // SCOPED_TRACE tags any failure with that stem.
        const std::string Stem = "tos" + std::to_string(Number++);
        SCOPED_TRACE(Stem);
        const Bytes Original = test::MakeImage({.Kind = Case.Kind, .Swapped = Case.Swapped});
        // The same image built unswapped: chips always hold the machine's byte order, whatever
        // order Original is in.
        const Bytes MachineOrder = test::MakeImage({.Kind = Case.Kind});
        const std::string Image = Write(Stem + ".img", Original);
        std::vector<std::string> Args{"--split", Image};
        if (Case.Lanes != nullptr) {
            // The whole argument list is replaced so that --lanes and its value come before the
            // image name.
            Args = {"--split", "--lanes", Case.Lanes, Image};
        }
        const CliRun Split = RunCli(Args);
        ASSERT_EQ(Split.Status, cli::ExitOk) << Split.Out << Split.Err;
        std::vector<std::string> Chips;
        for (const std::string& Suffix : Case.Suffixes) {
            Chips.push_back(Dir.File(Stem + Suffix));
        }
        // The chips must equal the machine-order image cut into as many chips as there are
        // suffixes, even when Original is byte-swapped.
        EXPECT_EQ(ReadAll(Chips), SplitChips(MachineOrder, Chips.size()));
        // The last chip's full path ends the split's report.
        EXPECT_NE(Split.Out.find("written to " + Chips.back() + ".\n"), std::string::npos);
        EXPECT_EQ(Read(Image), Original);

        EXPECT_EQ(RunCli(With({"--check", "--chips"}, Chips)).Status, cli::ExitOk);
        const std::string Joined = Dir.File(Stem + "_joined.img");
        const CliRun Join = RunCli(With({"--join", Joined}, Chips));
        EXPECT_EQ(Join.Status, cli::ExitOk) << Join.Out << Join.Err;
        // The join's header names the output by its base name, and its check line shows that the
        // joined image's sums are right.
        EXPECT_NE(Join.Out.find("\nFile name: " + Stem + "_joined.img\n"), std::string::npos);
        EXPECT_NE(Join.Out.find("\nCRC is already correct.\n"), std::string::npos);
        EXPECT_EQ(Read(Joined), MachineOrder);
        // Only for swapped originals does one swap of the machine-order join give back Original.
        if (Case.Swapped) {
            const std::string Back = Dir.File(Stem + "_back.img");
            EXPECT_EQ(RunCli({"--swap", Joined, Back}).Status, cli::ExitOk);
            EXPECT_EQ(Read(Back), Original);
        }
    }
}

// Chips for larger EPROMs hold their bytes repeated, and the join, the chip set's check and the
// verify take them back as those bytes; a size smaller than a chip writes nothing, and chips
// whose copies differ are refused at the first offset where they do.
TEST_F(ChipsCliTest, ChipsRepeatedForALargerEpromGoRoundThroughJoinChipsAndVerify) {
    const Bytes Original = test::MakeImage({.Kind = Layout::TwoLane});
    const std::vector<Bytes> Right = SplitChips(Original, 2);
    const std::string Image = Write("tos.img", Original);
    const std::vector<std::string> Chips{Dir.File("tos_hi.bin"), Dir.File("tos_lo.bin")};
    // A part name in lower case and a plain size both choose the same EPROM, as the shared message
    // shows. --force lets the second pass replace the chips the first pass wrote.
    for (const char* Size : {"27c040", "512K"}) {
        SCOPED_TRACE(Size);
        const CliRun Split = RunCli({"--split", "--force", "--chip-size", Size, Image});
        ASSERT_EQ(Split.Status, cli::ExitOk) << Split.Out << Split.Err;
        EXPECT_NE(Split.Out.find(", for a 27C040: the 128 KB chip four times.\n"),
                  std::string::npos);
        for (std::size_t K = 0; K < 2; ++K) {
            Bytes Four;
            // The expected chip is the 128 KB chip four times over, which is 512 KB in all.
            for (int Copy = 0; Copy < 4; ++Copy) {
                Four.insert(Four.end(), Right[K].begin(), Right[K].end());
            }
            EXPECT_EQ(Read(Chips[K]), Four);
        }
    }
    const CliRun Join = RunCli(With({"--join", Dir.File("joined.img")}, Chips));
    EXPECT_EQ(Join.Status, cli::ExitOk) << Join.Out << Join.Err;
    // The join reads each 512 KB file as one copy of the 128 KB chip, so the joined image equals
    // Original.
    EXPECT_NE(Join.Out.find("Each chip file is burnt for a 27C040: the 128 KB chip four times; "
                            "it is read as that chip.\n"),
              std::string::npos);
    EXPECT_EQ(Read(Dir.File("joined.img")), Original);
    EXPECT_EQ(RunCli(With({"--chips"}, Chips)).Status, cli::ExitOk);
    const CliRun Verify = RunCli(With({"--verify", Image}, Chips));
    EXPECT_EQ(Verify.Status, cli::ExitOk) << Verify.Out;
    EXPECT_NE(Verify.Out.find("Chip LO, tos_lo.bin: burnt for a 27C040: the 128 KB chip four "
                              "times.\nChip LO, tos_lo.bin: identical.\n"),
              std::string::npos);

    // --lanes comes after the image name here. Tos4 chips are 256 KB, more than a 27C010's 128 KB,
    // so the split fails and no chip file is created.
    const CliRun Small =
        RunCli({"--split", "--force", "--chip-size", "27C010",
                Write("tos4.img", test::MakeImage({.Kind = Layout::Tos4})), "--lanes", "2"});
    EXPECT_EQ(Small.Status, cli::ExitFailure);
    EXPECT_NE(Small.Err.find("Its chips are 256 KB each, which an EPROM of 128 KB cannot hold."),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("tos4_hi.bin")));
    EXPECT_EQ(RunCli({"--split", "--chip-size", "27C030", Image}).Status, cli::ExitFailure);

    // A repair of such chips writes the sum into every copy.
    const std::vector<Bytes> Wrong =
        SplitChips(test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 2}), 2);
    for (std::size_t K = 0; K < 2; ++K) {
        Bytes Twice = Wrong[K];
        Twice.insert(Twice.end(), Wrong[K].begin(), Wrong[K].end());
        Write(K == 0 ? "tos_hi.bin" : "tos_lo.bin", Twice);
    }
    const CliRun Repair = RunCli(With({"--chips", "--repair"}, Chips));
    EXPECT_EQ(Repair.Status, cli::ExitOk) << Repair.Out << Repair.Err;
    Bytes LoTwice = Right[1];
    LoTwice.insert(LoTwice.end(), Right[1].begin(), Right[1].end());
    // The repaired LO file must hold the corrected chip in both copies, not just the first.
    EXPECT_EQ(Read(Chips[1]), LoTwice);

    // Four copies of the 128 KB chip fill 512 KB. Copies start at 0x00000, 0x20000, 0x40000 and
    // 0x60000, so 0x50123 lies in the third copy, and the XOR flips one bit there.
    Bytes Lo = RepeatedToFill(Right[1], 512 * 1024);
    Lo[0x50123] ^= 0x40;  // in the third copy
    Write("tos_lo.bin", Lo);
    Write("tos_hi.bin", RepeatedToFill(Right[0], 512 * 1024));
    const CliRun Differ = RunCli(With({"--join", Dir.File("differ.img")}, Chips));
    EXPECT_EQ(Differ.Status, cli::ExitFailure);
    // The offset reported is the one in the file, 0x50123, not the offset within the copy, which
    // would be 0x10123.
    EXPECT_NE(Differ.Err.find("differ first at offset 0x50123."), std::string::npos) << Differ.Err;
}

TEST_F(ChipsCliTest, SplitWritesNoChipForAWrongSumARouteWithoutLanesOrATakenName) {
    const std::string Wrong =
        Write("wrong.img", test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b10}));
    // A wrong sum stops the split with ExitWrongSum, and the report tells the user to repair
    // first.
    CliRun Result = RunCli({"--split", Wrong});
    EXPECT_EQ(Result.Status, cli::ExitWrongSum);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Second quarter!\n"
                              "No chip file written: repair the image first"),
              std::string::npos);

    const std::string Tos4 = Write("tos4.img", test::MakeImage({}));
    // Without --lanes the split fails with two stderr lines: the engine's finding first, then the
    // command line's hint.
    Result = RunCli({"--split", Tos4});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_NE(Result.Err.find("quorvex-cli: " + Tos4 + ": "), std::string::npos);
    // The engine says what it found, the command line which option chooses.
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Tos4 +
                              ": The image's sum covers one region, so its route has no chip "
                              "split: it goes into 2 or 4 chips when their number is chosen.\n"
                              "quorvex-cli: " +
                              Tos4 + ": --lanes 2 or --lanes 4 chooses the number of chips.\n");
    const std::string TwoLane = Write("two.img", test::MakeImage({.Kind = Layout::TwoLane}));
    // A two-lane image keeps one sum per lane, so a four-chip split is refused.
    Result = RunCli({"--split", "--lanes", "4", TwoLane});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_EQ(Result.Err, "quorvex-cli: " + TwoLane +
                              ": The image keeps a sum in each of 2 byte lanes; it is not split "
                              "into 4 chips.\n");
    // Only wrong.img, tos4.img and two.img exist: none of the three refusals wrote a chip.
    EXPECT_EQ(FileCount(), 3u);

    // One chip's name is taken: neither chip is written, unless --force says so.
    const std::string Lo = Write("two_lo.bin", Bytes{'o', 'l', 'd'});
    Result = RunCli({"--split", TwoLane});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_NE(Result.Out.find("\nError: Cannot create file \"" + Lo +
                              "\". It exists already; --force replaces it\n"),
              std::string::npos);
    // The path the reason names is not the image's, so it stays in the reason.
    EXPECT_EQ(Result.Err, "quorvex-cli: " + TwoLane + ": Cannot create file \"" + Lo +
                              "\". It exists already; --force replaces it\n");
    EXPECT_EQ(Read(Lo), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(FileCount(), 4u);
    // With --force both chips are written, and the old LO file is replaced by the real LO chip.
    EXPECT_EQ(RunCli({"--split", "--force", TwoLane}).Status, cli::ExitOk);
    EXPECT_EQ(Read(Lo), SplitChips(test::MakeImage({.Kind = Layout::TwoLane}), 2)[1]);
}

TEST_F(ChipsCliTest, JoinAndSwapRefuseWhatDoesNotFitAndKeepAnExistingOut) {
    // HI and LO start as an image in the machine's byte order does (60 2E).
    const Bytes Hi{0x60, 1, 1, 1, 1, 1, 1, 1}, Lo{0x2E, 2, 2, 2, 2, 2, 2, 2};
    // Two 8-byte chips and one 6-byte file, so that a join of HI with b.bin has chips of unequal
    // size.
    const std::vector<std::string> Chips =
        WriteChips({"a_hi.bin", "a_lo.bin", "b.bin"}, {Hi, Lo, Bytes(6, 3)});
    const std::string Out = Dir.File("out.img");
    CliRun Result = RunCli({"--join", Out, Chips[0], Chips[2]});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Out + ": The chips differ in size (8 and 6 bytes).\n");
    EXPECT_FALSE(std::filesystem::exists(Out));

    const std::string Odd = Write("odd.img", Bytes(5, 7));
    // The swap report names IN and OUT joined by an arrow, and the 5-byte file is refused before
    // OUT is created.
    Result = RunCli({"--swap", Odd, Out});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_NE(Result.Err.find("odd number of bytes (5)"), std::string::npos);
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Odd + " -> " + Out +
                              ": The file has an odd number of bytes (5), so its bytes do not "
                              "pair up.\n");
    EXPECT_FALSE(std::filesystem::exists(Out));

    // A joined image that is no image the checks know is written, and its check fails.
    Result = RunCli({"--join", Out, Chips[0], Chips[1]});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    // The HI and LO bytes interleave pairwise, starting 60 2E. The file is written, but the check
    // of the result fails, giving ExitFailure.
    EXPECT_EQ(Read(Out), (Bytes{0x60, 0x2E, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    // What is there now holds other bytes than either command writes.
    test::WriteBytes(Out, Bytes{0x60, 0x2E, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3});
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"--join", Out, Chips[0], Chips[1]}, {"--swap", Chips[0], Out}}) {
        Result = RunCli(Args);
        EXPECT_EQ(Result.Status, cli::ExitFailure);
        EXPECT_NE(Result.Err.find("It exists already; --force replaces it"), std::string::npos);
        // A swap names IN and OUT, and the reason names neither again.
        EXPECT_EQ(Result.Err, Args[0] == "--swap"
                                  ? "quorvex-cli: " + Chips[0] + " -> " + Out +
                                        ": Cannot create file. It exists already; --force "
                                        "replaces it\n"
                                  : "quorvex-cli: " + Out +
                                        ": Cannot create file. It exists already; --force "
                                        "replaces it\n");
        // A swap of HI would start with 01, so an unchanged first byte shows that OUT was not
        // replaced.
        EXPECT_EQ(Read(Out)[0], 0x60);
    }
    EXPECT_EQ(RunCli({"--swap", "--force", Chips[1], Out}).Status, cli::ExitOk);
    // --force lets the swap replace OUT: LO's bytes exchanged in pairs give 02 2E followed by 02s.
    EXPECT_EQ(Read(Out), (Bytes{2, 0x2E, 2, 2, 2, 2, 2, 2}));
    // The five files are the three chips, odd.img and out.img.
    EXPECT_EQ(FileCount(), 5u);  // no temporary file left behind
}

// One wrong lane in a set of chip dumps: --check --chips finds it, --chips repairs it in the
// chips themselves, which then hold the chips of the repaired image.
TEST_F(ChipsCliTest, ChipSetWithOneWrongLaneIsCheckedAndRepairedInPlace) {
    // Bit 2 spoils the third of four lane sums, so chip file tos306_2.bin holds the wrong sum.
    const Bytes Wrong = test::MakeImage({.Kind = Layout::FourLane, .WrongSums = 0b0100});
    const std::vector<Bytes> WrongChips = SplitChips(Wrong, 4);
    const std::vector<std::string> Chips = WriteChips(ChipFileNames("tos306", 4), WrongChips);

    CliRun Result = RunCli(With({"--check", "--chips"}, Chips));
    EXPECT_EQ(Result.Status, cli::ExitWrongSum);
    // The chip set is shown as one image: its names joined with " + ", and a size of 524288 bytes,
    // which is 512 KB, for the four chips together.
    EXPECT_NE(Result.Out.find("\nFile name: tos306_0.bin + tos306_1.bin + tos306_2.bin + "
                              "tos306_3.bin\nFile size: 524288 bytes\n"),
              std::string::npos);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Third quarter!\n"), std::string::npos);
    EXPECT_EQ(ReadAll(Chips), WrongChips);
    // Dumps are evidence: without --repair nothing is written, and the chip is named.
    const CliRun Plain = RunCli(With({"--chips"}, Chips));
    EXPECT_EQ(Plain.Status, cli::ExitWrongSum);
    // Plain --chips reports exactly what --check --chips does, including the line naming the chip
    // file.
    EXPECT_EQ(Plain.Out, Result.Out);
    EXPECT_TRUE(Plain.Out.ends_with(
        "\nCRC mismatch for Third quarter!\nWrong sum in chip file tos306_2.bin.\n"))
        << Plain.Out;
    EXPECT_EQ(ReadAll(Chips), WrongChips);

    Result = RunCli(With({"--chips", "--repair"}, Chips));
    EXPECT_EQ(Result.Status, cli::ExitOk);
    EXPECT_NE(Result.Out.find("\nCRC mismatch for Third quarter! Fixing...\n"
                              "File successfully updated and saved.\n"),
              std::string::npos);
    // After the repair the chips equal the chips of the correctly built four-lane image.
    EXPECT_EQ(ReadAll(Chips), SplitChips(test::MakeImage({.Kind = Layout::FourLane}), 4));

    // A missing fourth chip makes its open error the first thing on stdout.
    Result = RunCli({"--chips", Chips[0], Chips[1], Chips[2], Dir.File("missing.bin")});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_TRUE(Result.Out.starts_with("Error: Cannot open file")) << Result.Out;
}

// Chips always hold the machine's byte order, so a set that makes a byte-swapped image is a
// set given in the wrong order: refused before anything is written.
TEST_F(ChipsCliTest, ChipsOutOfOrderAreRefusedAndNothingIsWritten) {
    // This set also has a wrong sum in its second lane, yet the order refusal comes first and
    // gives ExitFailure, not ExitWrongSum.
    const Bytes Wrong = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b10});
    const std::vector<Bytes> WrongChips = SplitChips(Wrong, 2);
    // Names that give no order: the bytes alone show it wrong.
    const std::vector<std::string> Chips = WriteChips({"t_a.bin", "t_b.bin"}, WrongChips);
    const std::string Out = Dir.File("out.img");
    const std::string Refusal =
        "The chips do not make an image in the machine's byte order (starting with 60 2E): "
        "give them HI, then LO.";
    // Check, repair and join all give the same single stdout line, leave the chips untouched and
    // create no OUT.
    for (const std::vector<std::string>& Args :
         std::vector<std::vector<std::string>>{{"--chips", Chips[1], Chips[0]},
                                               {"--chips", "--repair", Chips[1], Chips[0]},
                                               {"--join", Out, Chips[1], Chips[0]}}) {
        const CliRun Result = RunCli(Args);
        EXPECT_EQ(Result.Status, cli::ExitFailure);
        EXPECT_EQ(Result.Out, "Error: " + Refusal + "\n");
        EXPECT_EQ(ReadAll(Chips), WrongChips);
        EXPECT_FALSE(std::filesystem::exists(Out));
    }
    // Exchanged, right chips make a right image: then they seem to be given in reverse.
    const std::vector<std::string> Right = WriteChips(
        {"r_a.bin", "r_b.bin"}, SplitChips(test::MakeImage({.Kind = Layout::TwoLane}), 2));
    // When the exchanged chips would make a right image, the refusal adds a guess at the order
    // they were given in.
    EXPECT_EQ(RunCli({"--chips", Right[1], Right[0]}).Out,
              "Error: " + Refusal + " They seem to be given in reverse (LO, then HI).\n");
    const std::vector<Bytes> Four = SplitChips(test::MakeImage({.Kind = Layout::FourLane}), 4);
    const std::vector<std::string> Quarters =
        WriteChips({"q_a.bin", "q_b.bin", "q_c.bin", "q_d.bin"}, Four);
    // For four chips the guess names the order that was seen, here each pair reversed, written 1 0
    // 3 2.
    EXPECT_NE(RunCli({"--chips", Quarters[1], Quarters[0], Quarters[3], Quarters[2]})
                  .Out.find("give them chip 0 first, then the others in their order. They seem "
                            "to be given with each pair reversed (1 0 3 2)."),
              std::string::npos);
}

TEST_F(ChipsCliTest, TwoImagesOfOneStemAreRefusedBeforeAnyChipIsWritten) {
    const Bytes Image = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string Img = Write("tos.img", Image), Rom = Write("tos.rom", Image);
    // Both images have the stem "tos", so they would share tos_hi.bin and tos_lo.bin. Even with
    // --force the run refuses.
    const CliRun Result = RunCli({"--split", "--force", Img, Rom});
    EXPECT_EQ(Result.Status, cli::ExitFailure);
    EXPECT_EQ(Result.Err, "quorvex-cli: " + Rom +
                              ": Its chip files would have the names of another image's of this "
                              "run; no chip file written.\n");
    // Only the two images exist: the refusal came before the chips of the first image were
    // written.
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(ChipsCliTest, SwapTwiceGivesTheOriginal) {
    const Bytes Original = test::MakeImage({.Kind = Layout::Tos4});
    const std::string In = Write("tos404.img", Original);
    const std::string Once = Dir.File("once.img"), Twice = Dir.File("twice.img");
    EXPECT_EQ(RunCli({"--swap", In, Once}).Status, cli::ExitOk);
    EXPECT_EQ(RunCli({"--swap", Once, Twice}).Status, cli::ExitOk);
    // One swap gives the builder's swapped image, and the second swap restores the original bytes.
    EXPECT_EQ(Read(Once), test::MakeImage({.Kind = Layout::Tos4, .Swapped = true}));
    EXPECT_EQ(Read(Twice), Original);
}

}  // namespace
}  // namespace quorvex
