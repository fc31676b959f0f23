// log.txt on Windows: the ANSI code page with its mark, create-or-replace, the system's texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/errors.h"
#include "files/new_file.h"
#include "os/utf16_win32.h"
#include "testing/error_message.h"
#include "testing/temp_files.h"
#include "ui/model/files/log_file.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST(Win32LogCharset, FollowsTheAnsiCodePage) {
    const LogCharset& Charset = SystemLogCharset();
    EXPECT_EQ(Charset.IsUtf8(), ::GetACP() == 65001);
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "expectations are for code page 1252, this system has " << ::GetACP();
    }
    // A character the code page lacks becomes its best fit or its default character.
    EXPECT_EQ(Charset.Encode(u"A\u00e9\u20ac\r\n"), "A\xE9\x80\r\n");
    EXPECT_EQ(Charset.Encode(u"\u4e2d"), "?");
    EXPECT_EQ(EncodeLogFile(u"\u00e9\r\n", Charset), "\xE9\r\n");
}

TEST(Win32LogCharset, Utf8CodePageGetsTheMark) {
    struct Utf8Set : LogCharset {
        bool IsUtf8() const override { return true; }
        std::string Encode(std::u16string_view) const override { return "unused"; }
    };
    EXPECT_EQ(EncodeLogFile(u"\u00e9\r\n", Utf8Set()), "\xEF\xBB\xBF\xC3\xA9\r\n");
}

class Win32LogFile : public ::testing::Test {
  protected:
    // Each test has a folder of its own, so that tests run in parallel never share a file.
    void SetUp() override { fs::create_directories(Dir); }
    test::TempDir Scratch;
    fs::path Dir = Scratch.Path() / L"log-\u0416";
    std::string Path = win32::WideToUtf8((Dir / L"log.txt").wstring());
};

TEST_F(Win32LogFile, ReplacesAnExistingFileWholeByRenamingANewOne) {
    WriteNewFile(Path, "a much longer first log\r\n");
    WriteNewFile(Path, "second\r\n");
    EXPECT_EQ(ReadAll(Dir / L"log.txt"), "second\r\n");
    // Nothing but log.txt stays in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

TEST_F(Win32LogFile, AFileHeldOpenOrAMissingFolderIsACreateError) {
    WriteNewFile(Path, "kept\r\n");
    const HANDLE Held = ::CreateFileW(win32::Utf8ToWide(Path).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Held, INVALID_HANDLE_VALUE);
    const std::string InMissingFolder = win32::WideToUtf8((Dir / L"no" / L"log.txt").wstring());
    // A file that another program holds open is not replaced, as an image it holds is not
    // repaired.
    const struct {
        std::string Target;
        std::string Reason;
    } Cases[] = {{Path, InUseText},
                 {InMissingFolder, TrimSystemText(win32::SystemText(ERROR_PATH_NOT_FOUND))}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(
            test::ErrorMessage<FileCreateError>([&] { WriteNewFile(Case.Target, "new\r\n"); }),
            "Cannot create file \"" + Case.Target + "\". " + Case.Reason);
    }
    ::CloseHandle(Held);
    EXPECT_EQ(ReadAll(Dir / L"log.txt"), "kept\r\n");

    const fs::path Folder = Dir / L"folder";
    fs::create_directories(Folder / L"log.txt");
    EXPECT_THROW(WriteNewFile(win32::WideToUtf8((Folder / L"log.txt").wstring()), "new\r\n"),
                 FileCreateError);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quorvex
