// New files that must not replace anything: chip files, joined and byte-swapped images. (The
// replacing kind, log.txt, is tested with the log.)
#include "engine/new_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/errors.h"
#include "testing/error_message.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

TEST(WriteNewFile, KeepRefusesAnythingAtThePathAndLeavesItAsItWas) {
    const test::TempDir Dir;
    const std::string Path = Dir.File("tos_hi.bin");
    WriteNewFile(Path, "new", ExistingFile::Keep);
    EXPECT_EQ(ReadBytes(Path), "new");
    EXPECT_THROW(WriteNewFile(Path, "newer", ExistingFile::Keep), FileCreateError);
    EXPECT_EQ(ReadBytes(Path), "new");

    // A link that leads nowhere is taken too: writing through it would create its target.
    const std::string Dangling = Dir.File("tos_lo.bin");
    fs::create_symlink(Dir.File("elsewhere.bin"), Dangling);
    EXPECT_EQ(test::ErrorMessage<FileCreateError>(
                  [&] { WriteNewFile(Dangling, "new", ExistingFile::Keep); }),
              "Cannot create file \"" + Dangling + "\". File exists");
    EXPECT_TRUE(fs::is_symlink(Dangling));
    EXPECT_FALSE(fs::exists(Dir.File("elsewhere.bin")));
    EXPECT_TRUE(NameIsTaken(Dangling));
    EXPECT_FALSE(NameIsTaken(Dir.File("elsewhere.bin")));

    fs::create_directory(Dir.File("folder.bin"));
    EXPECT_THROW(WriteNewFile(Dir.File("folder.bin"), "new", ExistingFile::Keep), FileCreateError);
    // Nothing but the three names: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace quorvex
