// The programmer files held to another program that reads and writes them: srec_cat, of
// Debian's srecord (scripts/install-deps installs it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chips/programmer_files.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"

extern char** environ;

namespace quorvex {
namespace {

using test::Bytes;

// srec_cat Args, its output thrown away: whether it ended well.
bool RunSrecCat(std::vector<std::string> Args) {
    Args.insert(Args.begin(), "srec_cat");
    std::vector<char*> Argv;
    for (std::string& Arg : Args) {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    const int Started = posix_spawnp(&Pid, "srec_cat", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    EXPECT_EQ(Started, 0) << "srec_cat is needed (scripts/install-deps installs it)";
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return Started == 0 && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

Bytes Chip(std::size_t Size) {
    const Bytes Image = test::MakeImage({.Kind = test::Layout::FourLane});
    Bytes Chip(Size);
    for (std::size_t K = 0; K < Size; ++K) {
        Chip[K] = static_cast<std::uint8_t>(Image[K % Image.size()] ^ (K >> 19));
    }
    return Chip;
}

Bytes FileBytes(const std::string& Path) {
    const std::string Text = test::ReadBytes(Path);
    return {Text.begin(), Text.end()};
}

void WriteFile(const std::string& Path, const Bytes& Content) {
    test::WriteBytes(Path, {reinterpret_cast<const char*>(Content.data()), Content.size()});
}

const struct {
    ChipFileFormat Format;
    const char* Option;  // srec_cat's name of the format
} Formats[] = {{ChipFileFormat::IntelHex, "-intel"}, {ChipFileFormat::SRecords, "-motorola"}};

// A 32 KB chip of the ST's six (S1), a 128 KB and a 512 KB chip (64 KB blocks, S2) and a
// 27C322's 4 MB.
constexpr std::size_t Sizes[] = {32768, 131072, 524288, 4194304};

TEST(ProgrammerFilesWithSrecCat, SrecCatReadsEachFileAsTheChip) {
    const test::TempDir Dir;
    for (const std::size_t Size : Sizes) {
        const Bytes Want = Chip(Size);
        for (const auto& Each : Formats) {
            const std::string Written = Dir.File("chip.txt");
            WriteFile(Written, ProgrammerFile(Want, Each.Format));
            ASSERT_TRUE(RunSrecCat({Written, Each.Option, "-o", Dir.File("chip.bin"), "-binary"}))
                << Each.Option << " " << Size;
            EXPECT_EQ(FileBytes(Dir.File("chip.bin")), Want) << Each.Option << " " << Size;
        }
    }
}

// What srec_cat writes, with its own record lengths and address widths, reads as the chip.
TEST(ProgrammerFilesWithSrecCat, WhatSrecCatWritesReadsAsTheChip) {
    const test::TempDir Dir;
    const std::vector<std::vector<std::string>> Outputs{{"-intel"},
                                                        {"-intel", "-line-length=76"},
                                                        {"-motorola"},
                                                        {"-motorola", "-address-length=4"},
                                                        {"-motorola", "-address-length=2"}};
    for (const std::size_t Size : {std::size_t{32768}, std::size_t{524288}}) {
        const Bytes Want = Chip(Size);
        WriteFile(Dir.File("chip.bin"), Want);
        for (const std::vector<std::string>& Output : Outputs) {
            if (Size > 65536 && Output.back() == "-address-length=2") {
                continue;  // 16-bit addresses do not reach past 64 KB
            }
            std::vector<std::string> Args{Dir.File("chip.bin"), "-binary", "-o", Dir.File("out")};
            Args.insert(Args.end(), Output.begin(), Output.end());
            ASSERT_TRUE(RunSrecCat(Args)) << Output.back();
            Bytes Read = FileBytes(Dir.File("out"));
            ReadAsChipFile(Read, "out", 1 << 22);
            EXPECT_EQ(Read, Want) << Output.back() << " " << Size;
        }
    }
}

}  // namespace
}  // namespace quorvex
