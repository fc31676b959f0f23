// New files on Windows that must not replace anything: the move without
// MOVEFILE_REPLACE_EXISTING, under a name outside the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/errors.h"
#include "engine/new_file.h"
#include "os/utf16_win32.h"
#include "testing/error_message.h"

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

}  // namespace
}  // namespace quorvex
