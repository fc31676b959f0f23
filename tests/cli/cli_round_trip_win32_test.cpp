// quorvex-cli.exe as a script or a person at cmd or PowerShell runs it: a byte-swapped image
// split into chips and joined back, in a folder whose name is outside the ANSI code page; its
// own wildcards, and /?.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "os/utf16_win32.h"
#include "testing/image_builder.h"
#include "testing/program_path_win32.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The exit status of quorvex-cli.exe run with Arguments in Folder.
DWORD RunCli(const std::wstring& Arguments, const fs::path& Folder) {
    std::wstring CommandLine =
        L"\"" + test::BesideThisProgram(L"quorvex-cli.exe").wstring() + L"\" " + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          Folder.c_str(), &Startup, &Process)) {
        ADD_FAILURE() << "quorvex-cli.exe did not start: " << win32::SystemText(::GetLastError());
        return ~DWORD{0};
    }
    EXPECT_EQ(::WaitForSingleObject(Process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD Status = ~DWORD{0};
    ::GetExitCodeProcess(Process.hProcess, &Status);
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return Status;
}

struct CliRun {
    DWORD Status = ~DWORD{0};
    std::string Out;
    std::string Err;
};

// An inheritable file for a child's output.
HANDLE OutputFile(const fs::path& Path) {
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    return ::CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// quorvex-cli.exe run with Arguments in Folder, its output kept in files beside Folder.
CliRun RunCliForOutput(const std::wstring& Arguments, const fs::path& Folder) {
    const test::TempDir Outputs;
    const HANDLE Out = OutputFile(Outputs.Path() / "out");
    const HANDLE Err = OutputFile(Outputs.Path() / "err");
    std::wstring CommandLine =
        L"\"" + test::BesideThisProgram(L"quorvex-cli.exe").wstring() + L"\" " + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    Startup.hStdOutput = Out;
    Startup.hStdError = Err;
    PROCESS_INFORMATION Process{};
    CliRun Run;
    if (::CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         Folder.c_str(), &Startup, &Process)) {
        EXPECT_EQ(::WaitForSingleObject(Process.hProcess, 60000), WAIT_OBJECT_0);
        ::GetExitCodeProcess(Process.hProcess, &Run.Status);
        ::CloseHandle(Process.hThread);
        ::CloseHandle(Process.hProcess);
    } else {
        ADD_FAILURE() << "quorvex-cli.exe did not start: " << win32::SystemText(::GetLastError());
    }
    ::CloseHandle(Out);
    ::CloseHandle(Err);
    Run.Out = test::ReadBytes(Outputs.Path() / "out");
    Run.Err = test::ReadBytes(Outputs.Path() / "err");
    return Run;
}

// The "File name: " lines of a run, in their order.
std::vector<std::string> CheckedNames(const std::string& Out) {
    std::vector<std::string> Names;
    const std::string Label = "File name: ";
    for (std::size_t At = Out.find(Label); At != std::string::npos; At = Out.find(Label, At)) {
        At += Label.size();
        Names.push_back(Out.substr(At, Out.find('\n', At) - At));
    }
    return Names;
}

// cmd and PowerShell leave * and ? to the program, which matches them in the last part of a
// path, in any letter case, and checks what they match in the order of their names. A pattern
// that matches nothing is named so, exit status 2, and the other files are still checked.
TEST(CliWildcards, MatchInTheLastPartOfAPathAndANoMatchIsSaid) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane});
    for (const char* Name : {"b.img", "a.IMG", "c.bin", "roms\\tos2.img", "roms\\tos1.img"}) {
        fs::create_directories((Dir.Path() / Name).parent_path());
        test::WriteBytes(Dir.Path() / Name, Image);
    }
    fs::create_directories(Dir.Path() / "folder.img");
    using Names = std::vector<std::string>;
    const struct {
        std::wstring Arguments;
        DWORD Status;
        Names Checked;
        std::string Refused;  // the lines on standard error of the patterns that match nothing
    } Cases[] = {
        {L"--check *.img", 0, {"a.IMG", "b.img"}, ""},
        {L"--check ?.*", 0, {"a.IMG", "b.img", "c.bin"}, ""},
        {L"--check \"roms\\tos?.img\" c.bin", 0, {"tos1.img", "tos2.img", "c.bin"}, ""},
        {L"--check -- *.img", 0, {"a.IMG", "b.img"}, ""},
        {L"--check nomatch*.img", 2, {}, "quorvex-cli: no file matches nomatch*.img\n"},
        {L"--check \"nothing *.img\" c.bin nomatch?.bin b.img",
         2,
         {"c.bin", "b.img"},
         "quorvex-cli: no file matches nothing *.img\nquorvex-cli: no file matches nomatch?.bin\n"},
        {L"nomatch*.img", 2, {}, "quorvex-cli: no file matches nomatch*.img\n"},
        // only the last part is expanded
        {L"--check r*\\tos1.img", 2, {}, "quorvex-cli: no file matches r*\\tos1.img\n"},
        // files taken by their places are not taken without the pattern's
        {L"--swap nomatch*.img out.img", 2, {}, "quorvex-cli: no file matches nomatch*.img\n"},
    };
    for (const auto& Case : Cases) {
        const CliRun Run = RunCliForOutput(Case.Arguments, Dir.Path());
        const std::string Name = win32::WideToUtf8(Case.Arguments);
        EXPECT_EQ(Run.Status, Case.Status) << Name << "\n" << Run.Err;
        EXPECT_EQ(CheckedNames(Run.Out), Case.Checked) << Name << "\n" << Run.Out;
        if (!Case.Refused.empty()) {
            EXPECT_TRUE(Run.Err.starts_with(Case.Refused)) << Name << "\n" << Run.Err;
            EXPECT_EQ(Run.Err.find("Invalid name"), std::string::npos) << Run.Err;
        }
    }
}

TEST(CliWildcards, SlashQuestionMarkIsTheHelp) {
    const test::TempDir Dir;
    const CliRun Help = RunCliForOutput(L"/?", Dir.Path());
    EXPECT_EQ(Help.Status, 0u);
    EXPECT_EQ(Help.Out, RunCliForOutput(L"--help", Dir.Path()).Out);
    EXPECT_TRUE(Help.Out.starts_with("Usage: quorvex-cli")) << Help.Out;
}

TEST(CliRoundTrip, SplitJoinAndSwapGiveBackTheImage) {
    const fs::path Dir = fs::temp_directory_path() / L"quorvex-cli-\u0416";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    const Bytes Original = test::MakeImage({.Kind = test::Layout::FourLane, .Swapped = true});
    test::WriteBytes(Dir / L"tos306.img", Original);

    EXPECT_EQ(RunCli(L"--split tos306.img", Dir), 0u);
    const Bytes MachineOrder = test::MakeImage({.Kind = test::Layout::FourLane});
    const std::vector<Bytes> Chips = SplitChips(MachineOrder, 4);
    for (std::size_t K = 0; K < 4; ++K) {
        EXPECT_EQ(test::ReadImage(Dir / (L"tos306_" + std::to_wstring(K) + L".bin")), Chips[K])
            << K;
    }
    const std::wstring ChipNames = L"tos306_0.bin tos306_1.bin tos306_2.bin tos306_3.bin";
    EXPECT_EQ(RunCli(L"--check --chips " + ChipNames, Dir), 0u);
    EXPECT_EQ(RunCli(L"--join joined.img " + ChipNames, Dir), 0u);
    EXPECT_EQ(test::ReadImage(Dir / L"joined.img"), MachineOrder);
    EXPECT_EQ(RunCli(L"--swap joined.img back.img", Dir), 0u);
    EXPECT_EQ(test::ReadImage(Dir / L"back.img"), Original);
    // The chips are there now: a second split takes them as written, but replaces none that
    // holds other bytes without --force.
    EXPECT_EQ(RunCli(L"--split tos306.img", Dir), 0u);
    test::WriteBytes(Dir / L"tos306_0.bin", Bytes(Chips[0].size(), 0xFF));
    EXPECT_EQ(RunCli(L"--split tos306.img", Dir), 2u);
    EXPECT_EQ(test::ReadImage(Dir / L"tos306_0.bin"), Bytes(Chips[0].size(), 0xFF));
    EXPECT_EQ(RunCli(L"--split --force tos306.img", Dir), 0u);
    EXPECT_EQ(test::ReadImage(Dir / L"tos306_0.bin"), Chips[0]);
    fs::remove_all(Dir);
}

// A 256 KB image stored twice: the repair writes the sums of both copies, and a change of
// country patches both headers and repairs both copies' sums.
TEST(CliRoundTrip, BothCopiesOfADoubledImageAreRepairedAndPatched) {
    const test::TempDir Dir;
    const auto Doubled = [](unsigned WrongSums, std::uint16_t Conf) {
        Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane,
                                       .WrongSums = WrongSums,
                                       .Header = test::HeaderFields{.Conf = Conf}});
        Image.insert(Image.end(), Image.begin(), Image.end());
        return Image;
    };
    test::WriteBytes(Dir.Path() / L"tos206.img", Doubled(0b11, 0x0003));
    EXPECT_EQ(RunCli(L"tos206.img", Dir.Path()), 0u);
    EXPECT_EQ(test::ReadImage(Dir.Path() / L"tos206.img"), Doubled(0, 0x0003));
    EXPECT_EQ(RunCli(L"--set-country fr tos206.img", Dir.Path()), 0u);
    EXPECT_EQ(test::ReadImage(Dir.Path() / L"tos206.img"), Doubled(0, 0x0005));
    EXPECT_EQ(RunCli(L"--check tos206.img", Dir.Path()), 0u);
}

// A chip that another program holds stops a split before any chip is replaced, and a device
// is no input: nothing is written either way.
TEST(CliRoundTrip, AHeldChipAndADeviceAsInputWriteNothing) {
    const fs::path Dir = fs::temp_directory_path() / L"quorvex-cli-held";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    test::WriteBytes(Dir / L"tos206.img", test::MakeImage({.Kind = test::Layout::TwoLane}));
    test::WriteBytes(Dir / L"tos206_hi.bin", std::string("old hi"));
    test::WriteBytes(Dir / L"tos206_lo.bin", std::string("old lo"));
    const HANDLE Held = ::CreateFileW((Dir / L"tos206_lo.bin").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunCli(L"--split --force tos206.img", Dir), 2u);
    ::CloseHandle(Held);
    EXPECT_EQ(test::ReadBytes(Dir / L"tos206_hi.bin"), "old hi");
    EXPECT_EQ(test::ReadBytes(Dir / L"tos206_lo.bin"), "old lo");

    EXPECT_EQ(RunCli(L"--swap NUL out.img", Dir), 2u);
    EXPECT_EQ(RunCli(L"--join out.img NUL tos206_hi.bin", Dir), 2u);
    EXPECT_EQ(RunCli(L"--chips --repair NUL tos206_hi.bin", Dir), 2u);
    EXPECT_EQ(RunCli(L"--chips tos206_hi.bin NUL", Dir), 2u);
    EXPECT_EQ(test::ReadBytes(Dir / L"tos206_hi.bin"), "old hi");
    EXPECT_FALSE(fs::exists(Dir / L"out.img"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
    fs::remove_all(Dir);
}

}  // namespace
}  // namespace quorvex
