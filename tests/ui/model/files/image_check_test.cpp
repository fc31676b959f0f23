// The check of chosen images that both windows run: names taken from where the current
// directory is before the first check, each image's folder current during its check, and an
// error of one image a log line that does not stop the next.
#include "ui/model/files/image_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/recording_log.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

class CurrentDirectoryScope {
  public:
    explicit CurrentDirectoryScope(const fs::path& Directory) : Start_(fs::current_path()) {
        fs::current_path(Directory);
    }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;
    ~CurrentDirectoryScope() { fs::current_path(Start_); }

  private:
    fs::path Start_;
};

TEST(CheckChosenImages, ChecksEachInOrderFromTheFolderItIsIn) {
    const test::TempDir Work;
    fs::create_directories(Work.Path() / "first");
    fs::create_directories(Work.Path() / "second");
    test::WriteBytes(Work.Path() / "first" / "b.img", "x");
    test::WriteBytes(Work.Path() / "second" / "a.img", "yyy");
    const CurrentDirectoryScope InWork(Work.Path());
    // The work folder as the system names it, symbolic links resolved.
    const fs::path Root = fs::current_path();

    test::RecordingLog Log;
    const std::vector<std::string> Checked = CheckChosenImages(
        {"first/./b.img", "missing.img", "second/../second/a.img", "first/b.img/"}, Log);

    const std::string Missing = (Root / "missing.img").string();
    EXPECT_EQ(Checked, (std::vector<std::string>{(Root / "first" / "b.img").string(), Missing,
                                                 (Root / "second" / "a.img").string(),
                                                 (Root / "first" / "b.img").string()}));
    ASSERT_GE(Log.Lines.size(), 7u);
    EXPECT_EQ(Log.Lines[1], "File name: b.img");
    EXPECT_EQ(Log.Lines[2], "File size: 1 bytes");
    EXPECT_EQ(Log.Lines[3],
              "Error: Unsupported file size. Only 512 KB and 256 KB images are supported.");
    EXPECT_EQ(Log.Lines[4].rfind("Error: Cannot open file \"" + Missing + "\". ", 0), 0u)
        << Log.Lines[4];
    EXPECT_EQ(Log.Lines[6], "File name: a.img");
    EXPECT_EQ(Log.Lines.back(),
              "Error: Unsupported file size. Only 512 KB and 256 KB images are supported.");
    // The last image's folder, where log.txt is saved next.
    EXPECT_EQ(fs::current_path(), Root / "first");

    EXPECT_TRUE(CheckChosenImages({}, Log).empty());
    EXPECT_EQ(fs::current_path(), Root / "first");
}

}  // namespace
}  // namespace quorvex
