// The Windows file module: share modes, the system's texts, UTF-16 paths, folder names.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/check/process.h"
#include "files/file_checks.h"
#include "files/image_file.h"
#include "os/utf16_win32.h"
#include "testing/error_message.h"
#include "testing/faulty_system_win32.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

// Builds the whole message an open failure is expected to carry: the quoted UTF-8 path, then the
// system's own text for Code, trimmed, so tests compare complete messages rather than fragments.
std::string ExpectedOpenError(const std::string& Path, DWORD Code) {
    return "Cannot open file \"" + Path + "\". " + TrimSystemText(win32::SystemText(Code));
}

std::string OpenError(const std::string& Path, OpenMode Mode) {
    // An empty optional becomes an empty string, so an open that unexpectedly succeeds shows up as
    // a mismatch against the expected message.
    return test::ErrorMessage<FileOpenError>([&] { OpenImageFile(Path, Mode); }).value_or("");
}

class Win32ImageFile : public ::testing::Test {
  protected:
    // Each test has a folder of its own, so that tests run in parallel never share a file.
    void SetUp() override { fs::create_directories(Dir); }
    // Resets each entry to normal attributes before the scratch folder is removed, since Windows
    // refuses to delete a read-only file.
    void TearDown() override {
        for (const auto& Entry : fs::directory_iterator(Dir)) {
            ::SetFileAttributesW(Entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
    // Written through the wide interface, so the name reaches the file system unchanged.
    std::string Write(const std::wstring& Name, const test::Bytes& Content) {
        const fs::path Path = Dir / Name;
        test::WriteBytes(Path, Content);
        // Returns the UTF-8 form, which OpenImageFile and ProcessFile take, so every test also
        // crosses the UTF-8 to UTF-16 conversion.
        return win32::WideToUtf8(Path.wstring());
    }
    test::TempDir Scratch;
    // The é puts a character outside ASCII into every path the tests use.
    fs::path Dir = Scratch.Path() / L"win32-\u00e9";
};

TEST_F(Win32ImageFile, AnExclusiveOpenShutsOutEveryOtherOpener) {
    const std::string Path = Write(L"tos.img", test::MakeImage({}));
    const std::string Sharing = ExpectedOpenError(Path, ERROR_SHARING_VIOLATION);
    {
        // While Held lives, the read-write open refuses both a second writer and a reader with the
        // same sharing violation.
        const auto Held = OpenImageFile(Path, OpenMode::ReadWrite);
        EXPECT_EQ(OpenError(Path, OpenMode::ReadWrite), Sharing);
        EXPECT_EQ(OpenError(Path, OpenMode::ReadOnly), Sharing);
    }
    // Inspections share with each other but keep a repair out.
    const auto Reader = OpenImageFile(Path, OpenMode::ReadOnly);
    // A second read-only open succeeds alongside Reader, yet a read-write open is still refused.
    EXPECT_NO_THROW(OpenImageFile(Path, OpenMode::ReadOnly));
    EXPECT_EQ(OpenError(Path, OpenMode::ReadWrite), Sharing);
}

// While a repair holds the image nobody else opens it, not even a reader that would let
// others write: the second opener, tried just as the repair flushes, fails with a sharing
// violation.
TEST_F(Win32ImageFile, ARepairSharesTheImageWithNoOtherOpener) {
    const std::string Path = Write(L"tos.img", test::MakeImage({.WrongSums = 1}));
    test::FaultyWin32Calls Calls;
    DWORD SecondOpener = ERROR_SUCCESS;
    bool Tried = false;
    // Runs at the flush while ProcessFile still holds the image, tries a read open that shares
    // everything, records its error, and returns zero so the flush itself proceeds.
    Calls.Fault = [&](const test::Win32Call& Call) -> DWORD {
        if (Call.Name == "flush" && Call.Path == Path) {
            const HANDLE Other =
                ::CreateFileW(win32::Utf8ToWide(Path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            // GetLastError is read at once, before CloseHandle or any other call could overwrite
            // it.
            SecondOpener = Other == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
            if (Other != INVALID_HANDLE_VALUE) {
                ::CloseHandle(Other);
            }
            Tried = true;
        }
        return DWORD{0};
    };
    test::RecordingLog Log;
    EXPECT_EQ(ProcessFile(Path, Log), CheckOutcome::SumsRepaired);
    // Confirms the hook actually saw a flush of this path.
    EXPECT_TRUE(Tried);
    EXPECT_EQ(SecondOpener, DWORD{ERROR_SHARING_VIOLATION});
}

// The success line comes only once the repaired bytes are on the disk.
TEST_F(Win32ImageFile, TheRepairIsOnTheDiskBeforeItsSuccessLine) {
    const std::string Path = Write(L"tos.img", test::MakeImage({.WrongSums = 1}));
    test::FaultyWin32Calls Calls;
    Calls.Fault = [](const test::Win32Call& Call) -> DWORD {
        // Every flush fails with ERROR_DISK_FULL, so the repaired bytes cannot be confirmed on the
        // disk.
        return Call.Name == "flush" ? ERROR_DISK_FULL : 0;
    };
    test::RecordingLog Log;
    EXPECT_EQ(test::ErrorMessage([&] { ProcessFile(Path, Log); }),
              "Stream write error: " + TrimSystemText(win32::SystemText(ERROR_DISK_FULL)));
    ASSERT_FALSE(Log.Lines.empty());
    // The mismatch notice is the last line, so no success line followed the failed flush.
    EXPECT_EQ(Log.Lines.back(), "CRC mismatch! Fixing...");
    Calls.Fault = [](const test::Win32Call&) { return DWORD{0}; };
    // With faults gone, a second run finds the sums correct, so the repaired bytes are in the file
    // even though the flush was refused.
    EXPECT_EQ(ProcessFile(Path, Log), CheckOutcome::SumsCorrect);
}

TEST_F(Win32ImageFile, FailuresCarryTheSystemsTextTrimmed) {
    const std::string Missing = win32::WideToUtf8((Dir / L"missing.img").wstring());
    // Opening a folder as a file gives ERROR_ACCESS_DENIED, the second case.
    const std::string Folder = win32::WideToUtf8(Dir.wstring());

    const struct {
        std::string Path;
        DWORD Code;
    } Cases[] = {
        {Missing, ERROR_FILE_NOT_FOUND},
        {Folder, ERROR_ACCESS_DENIED},
    };
    for (const auto& Case : Cases) {
        const std::string Message = OpenError(Case.Path, OpenMode::ReadWrite);
        EXPECT_EQ(Message, ExpectedOpenError(Case.Path, Case.Code));
        // Guards against an empty system text, with which the expected message would lose its
        // trailing detail.
        EXPECT_FALSE(win32::SystemText(Case.Code).empty());
        // Trimmed means no line breaks and no final period remain.
        EXPECT_EQ(Message.find_first_of("\r\n"), std::string::npos) << Message;
        EXPECT_NE(Message.back(), '.') << Message;
    }
}

TEST_F(Win32ImageFile, NamesOutsideTheAnsiCodePageAreRepairedAndLogged) {
    // Mixes Latin, Cyrillic, the euro sign and a CJK character, which no single ANSI code page
    // holds together, so only the wide path keeps the name intact.
    const std::wstring Name = L"T\u00f6s \u0416\u0443\u043a \u20ac \u4e2d.img";
    const std::string Path = Write(Name, test::MakeImage({.WrongSums = 1}));
    test::RecordingLog Log;
    EXPECT_EQ(ProcessFile(Path, Log), CheckOutcome::SumsRepaired);
    ASSERT_GE(Log.Lines.size(), 2u);
    EXPECT_EQ(Log.Lines[1], "File name: " + win32::WideToUtf8(Name));

    std::ifstream In(Dir / Name, std::ios::binary);
    // After the repair the file matches a correct image byte for byte.
    EXPECT_EQ(test::Bytes(std::istreambuf_iterator<char>(In), {}), test::MakeImage({}));
}

// A path ending in a separator yields an empty name.
TEST(Win32FileName, CutAfterTheLastSeparatorOrColon) {
    const struct {
        const char* Path;
        const char* Name;
    } Cases[] = {
        {"C:\\roms\\tos.img", "tos.img"},
        {"C:tos.img", "tos.img"},
        {"\\\\server\\share\\tos.rom", "tos.rom"},
        {"tos.img", "tos.img"},
        {"roms/tos.img", "tos.img"},  // Windows takes the slash as a separator too
        {"C:/roms\\tos.img", "tos.img"},
        {"C:\\roms\\", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FileNameOnly(Case.Path), Case.Name) << Case.Path;
    }
}

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
    // Covers two-, three- and four-byte UTF-8 sequences; the last becomes a surrogate pair in
    // UTF-16.
    const std::string Utf8 = "T\xC3\xB6s \xE2\x82\xAC \xF0\x9F\x92\xBE";
    EXPECT_EQ(win32::Utf8ToWide(Utf8), L"T\u00f6s \u20ac \U0001F4BE");
    EXPECT_EQ(win32::WideToUtf8(win32::Utf8ToWide(Utf8)), Utf8);
    // Empty input converts to an empty string rather than failing.
    EXPECT_EQ(win32::Utf8ToWide(""), L"");
}

}  // namespace
}  // namespace quorvex
