// quorvex-cli.exe as a script runs it: a byte-swapped image split into chips and joined back,
// in a folder whose name is outside the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/chips.h"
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
    // The chips are there now: a second split replaces none of them without --force.
    EXPECT_EQ(RunCli(L"--split tos306.img", Dir), 2u);
    EXPECT_EQ(RunCli(L"--split --force tos306.img", Dir), 0u);
    fs::remove_all(Dir);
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
    EXPECT_FALSE(fs::exists(Dir / L"out.img"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
    fs::remove_all(Dir);
}

}  // namespace
}  // namespace quorvex
