// New files on Windows: the move without MOVEFILE_REPLACE_EXISTING, under a name outside the
// ANSI code page; and a set of files, all or none, with the system's calls failing to order.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "files/new_file.h"
#include "os/utf16_win32.h"
#include "testing/error_message.h"
#include "testing/faulty_system_win32.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

TEST(Win32NewFile, KeepRefusesAnExistingFileAndLeavesNoTemporary) {
    const fs::path Dir = fs::temp_directory_path() / L"quorvex-new-\u0416";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    const std::string Path = win32::WideToUtf8((Dir / L"tos_\u0416.bin").wstring());
    WriteNewFile(Path, "first", ExistingFile::Keep);
    EXPECT_EQ(test::ErrorMessage<FileCreateError>(
                  [&] { WriteNewFile(Path, "second", ExistingFile::Keep); }),
              "Cannot create file \"" + Path + "\". " +
                  TrimSystemText(win32::SystemText(ERROR_FILE_EXISTS)));
    std::ifstream In(Dir / L"tos_\u0416.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "first");
    In.close();
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
    fs::remove_all(Dir);
}

// A folder named with slashes is the target's folder still: the temporary is made in it, beside
// the target, and moved from there.
TEST(Win32NewFile, TheTemporaryLiesBesideATargetNamedWithSlashes) {
    const test::TempDir Dir;
    fs::create_directory(Dir.Path() / "roms");
    const std::string Target = Dir.Path().string() + "/roms/tos_hi.bin";
    test::FaultyWin32Calls Calls;
    WriteNewFile(Target, "chip", ExistingFile::Keep);
    const std::string Beside = Dir.Path().string() + "/roms/~";
    EXPECT_TRUE(std::any_of(Calls.Log.begin(), Calls.Log.end(), [&](const test::Win32Call& Call) {
        return Call.Name == "open" && Call.Path.starts_with(Beside);
    }));
    EXPECT_EQ(test::FileNames(Dir.Path() / "roms"), (std::set<std::string>{"tos_hi.bin"}));
    EXPECT_EQ(test::FileNames(Dir.Path()), (std::set<std::string>{"roms"}));
}

// Two chips whose older set is in the folder already.
class Win32ChipSet : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteBytes(Dir.Path() / "tos_hi.bin", std::string("old hi"));
        test::WriteBytes(Dir.Path() / "tos_lo.bin", std::string("old lo"));
    }
    void WriteSet(ExistingFile IfExists) {
        const NewFile Files[] = {{Hi, AsBytes(NewHi)}, {Lo, AsBytes(NewLo)}};
        WriteNewFiles(Files, IfExists);
    }
    std::set<std::string> Names() const { return test::FileNames(Dir.Path()); }
    void ExpectOldSetWhole() const {
        EXPECT_EQ(test::ReadBytes(Dir.Path() / "tos_hi.bin"), "old hi");
        EXPECT_EQ(test::ReadBytes(Dir.Path() / "tos_lo.bin"), "old lo");
        EXPECT_EQ(Names(), (std::set<std::string>{"tos_hi.bin", "tos_lo.bin"}));
    }
    static std::string CreateError(const std::string& Path, const std::string& Reason) {
        return "Cannot create file \"" + Path + "\". " + Reason;
    }

    test::TempDir Dir;
    std::string Hi = Dir.File("tos_hi.bin");
    std::string Lo = Dir.File("tos_lo.bin");
    std::string NewHi = std::string(3000, 'h');
    std::string NewLo = std::string(3000, 'l');
};

// A write, flush or move that fails, or a write that takes nothing, while the second chip is
// made leaves the older set as it was and no temporary.
TEST_F(Win32ChipSet, AFailureBeforeTheNamesLeavesTheOldSetAndNoTemporary) {
    const std::string DiskFull = TrimSystemText(win32::SystemText(ERROR_DISK_FULL));
    const struct {
        const char* Call;  // fails on the second temporary (or, for "move", the first name)
        DWORD WriteLimit;
        std::string Message;
    } Cases[] = {
        {"write", MAXDWORD, CreateError(Lo, DiskFull)},
        {"flush", MAXDWORD, CreateError(Lo, DiskFull)},
        {"", 0, CreateError(Hi, "Stream write error")},
        {"move", MAXDWORD, CreateError(Hi, DiskFull)},
    };
    for (const auto& Case : Cases) {
        test::FaultyWin32Calls Calls;
        Calls.WriteLimit = Case.WriteLimit;
        std::set<std::string> Written;
        Calls.Fault = [&](const test::Win32Call& Call) -> DWORD {
            if (Call.Name == "write") {
                Written.insert(Call.Path);
            }
            const bool Second = Written.size() == 2 || Call.Name == "move";
            return Call.Name == Case.Call && Second ? ERROR_DISK_FULL : 0;
        };
        EXPECT_EQ(test::ErrorMessage<FileCreateError>([&] { WriteSet(ExistingFile::Replace); }),
                  Case.Message)
            << Case.Call;
        ExpectOldSetWhole();
    }
}

// A write that takes less than it was given is continued, and each chip is on the disk before
// any of them takes its name.
TEST_F(Win32ChipSet, ShortWritesAreContinuedAndEveryChipIsFlushedBeforeTheNames) {
    test::FaultyWin32Calls Calls;
    Calls.WriteLimit = 1000;
    WriteSet(ExistingFile::Replace);
    EXPECT_EQ(test::ReadBytes(Dir.Path() / "tos_hi.bin"), NewHi);
    EXPECT_EQ(test::ReadBytes(Dir.Path() / "tos_lo.bin"), NewLo);
    EXPECT_EQ(Names(), (std::set<std::string>{"tos_hi.bin", "tos_lo.bin"}));

    std::vector<std::string> Flushed;
    std::size_t FirstMove = Calls.Log.size();
    for (std::size_t I = 0; I < Calls.Log.size(); ++I) {
        if (Calls.Log[I].Name == "flush") {
            EXPECT_LT(I, FirstMove) << "a flush after a move";
            Flushed.push_back(Calls.Log[I].Path);
        }
        if (Calls.Log[I].Name == "move" && FirstMove == Calls.Log.size()) {
            FirstMove = I;
        }
    }
    ASSERT_EQ(Flushed.size(), 2u);
    EXPECT_NE(Flushed[0], Flushed[1]);
    for (const std::string& Temporary : Flushed) {
        EXPECT_TRUE(Calls.Before("write " + Temporary, "flush " + Temporary)) << Temporary;
    }
    EXPECT_TRUE(Calls.Before("move " + Hi, "move " + Lo));
}

// Without --force a file that another program puts at a chip's name after the check, just
// before the move, stays; the chip's temporary goes.
TEST_F(Win32ChipSet, AFileThatAppearsBeforeTheMoveIsKept) {
    fs::remove(Dir.Path() / "tos_hi.bin");
    fs::remove(Dir.Path() / "tos_lo.bin");
    test::FaultyWin32Calls Calls;
    Calls.Fault = [&](const test::Win32Call& Call) -> DWORD {
        if (Call.Name == "move" && Call.Path == Hi) {
            test::WriteBytes(Dir.Path() / "tos_hi.bin", std::string("theirs"));
        }
        return 0;
    };
    const auto Message = test::ErrorMessage<FileCreateError>([&] { WriteSet(ExistingFile::Keep); });
    ASSERT_TRUE(Message.has_value());
    EXPECT_TRUE(Message->starts_with(CreateError(Hi, ""))) << *Message;
    EXPECT_EQ(test::ReadBytes(Dir.Path() / "tos_hi.bin"), "theirs");
    EXPECT_EQ(Names(), (std::set<std::string>{"tos_hi.bin"}));
}

}  // namespace
}  // namespace quorvex
