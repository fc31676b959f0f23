// What quorvex-cli replaces on POSIX: a hard link is the file it links, a link to what is not
// a file is refused, and a replaced file keeps its mode, and as root its owner.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

extern char** environ;

namespace quorvex {
namespace {

using test::Bytes;
using test::CliRun;
using test::Layout;
using test::RunCli;
namespace fs = std::filesystem;

// A right-to-left override in a name would show "tos\u202Egmi.exe" as "tosexe.img": it is an
// escape in the log, the brief line and the error lines alike. (Windows takes such a name too,
// but the tests write their files by narrow names.)
TEST(CliFilesPosix, BidirectionalControlsInANameArePrintedEscaped) {
    const test::TempDir Dir;
    const std::string Name =
        test::WriteImage(Dir, "tos\u202Egmi.exe", test::MakeImage({.WrongSums = 1}));
    for (const std::vector<std::string>& Args : {std::vector<std::string>{"--check", Name},
                                                 {"--check", "--brief", Name},
                                                 {"--info", Name},
                                                 {Dir.File("gone\u2067.img")}}) {
        const CliRun Result = RunCli(Args);
        for (const std::string* Text : {&Result.Out, &Result.Err}) {
            EXPECT_EQ(Text->find("\u202E"), std::string::npos) << *Text;
            EXPECT_EQ(Text->find("\u2067"), std::string::npos) << *Text;
        }
        EXPECT_NE((Result.Out + Result.Err)
                      .find(Args.size() == 1 ? "gone\\u2067.img" : "tos\\u202Egmi.exe"),
                  std::string::npos)
            << Result.Out << Result.Err;
    }
}

TEST(CliFilesPosix, AHardLinkOfAChipIsThatChip) {
    const test::TempDir Dir;
    const std::vector<Bytes> Chips = SplitChips(test::MakeImage({.Kind = Layout::FourLane}), 4);
    std::vector<std::string> Paths;
    for (std::size_t K = 0; K < 4; ++K) {
        Paths.push_back(test::WriteImage(Dir, "b_" + std::to_string(K) + ".bin", Chips[K]));
    }
    const std::string Link = Dir.File("b_3.bin");
    fs::remove(Link);
    fs::create_hard_link(Paths[2], Link);
    const std::string Out = Dir.File("out.img");
    for (const std::vector<std::string>& Args : std::vector<std::vector<std::string>>{
             {"--chips", Paths[0], Paths[1], Paths[2], Link},
             {"--join", Out, Paths[0], Paths[1], Paths[2], Link}}) {
        const test::CliRun Result = RunCli(Args);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_NE(Result.Out.find("is the same file as"), std::string::npos) << Result.Out;
    }
    EXPECT_FALSE(fs::exists(Out));
    // Two chips that a split would write, one file under two names.
    const std::string Image =
        test::WriteImage(Dir, "b.img", test::MakeImage({.Kind = Layout::FourLane}));
    const test::CliRun Split = RunCli({"--split", "--force", Image});
    EXPECT_EQ(Split.Status, 2);
    EXPECT_NE(Split.Out.find("Error: \"" + Link + "\" is the same file as \"" + Paths[2] +
                             "\": each file is given once."),
              std::string::npos)
        << Split.Out;
    EXPECT_EQ(test::ReadImage(Paths[2]), Chips[2]);
}

// quorvex-cli Args as a process of its own whose standard output is the regular file Log: the
// exit status.
int RunWithOutputIn(const std::string& Log, std::vector<std::string> Args) {
    Args.insert(Args.begin(), QUORVEX_CLI_PATH);
    std::vector<char*> Argv;
    for (std::string& Arg : Args) {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t Pid = 0;
    EXPECT_EQ(::posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A link that ends on a device or a folder, or whose way passes through /proc or /sys, is no
// file to replace, even where it leads to a regular file: the program's own standard output.
TEST(CliFilesPosix, ForceRefusesALinkToWhatIsNotAFile) {
    const test::TempDir Dir;
    const std::string In = test::WriteImage(Dir, "a.img", test::MakeImage({}));
    const std::string Log = Dir.File("log.txt");
    std::vector<std::string> Targets{"/dev/null", "/tmp", "/proc/self/fd/1", "/dev/stdout",
                                     "/dev/fd/1"};
    if (fs::is_regular_file("/sys/devices/system/cpu/online")) {
        Targets.emplace_back("/sys/devices/system/cpu/online");
    }
    for (const std::string& Target : Targets) {
        const std::string Out = Dir.File("out.bin");
        fs::remove(Out);
        fs::create_symlink(Target, Out);
        EXPECT_EQ(RunWithOutputIn(Log, {"--swap", In, Out, "--force"}), 2) << Target;
        EXPECT_NE(test::ReadBytes(Log).find("Error: Cannot create file \"" + Out +
                                            "\". Not a regular file"),
                  std::string::npos)
            << Target;
        EXPECT_TRUE(fs::is_symlink(Out)) << Target;
        EXPECT_EQ(fs::read_symlink(Out), Target);
    }
}

// Files that the kernel makes up as they are read have no bytes to take for what they are.
TEST(CliFilesPosix, ProcAndSysFilesAreNoRegularFiles) {
    const test::TempDir Dir;
    const std::string Out = Dir.File("out.bin");
    std::vector<std::vector<std::string>> Runs{
        {"--swap", "/proc/self/status", Out},
        {"--chips", "/proc/self/status", "/proc/self/stat"},
        {"--join", Out, "/proc/self/status", "/proc/self/stat"}};
    if (fs::exists("/sys/devices/system/cpu/online")) {
        Runs.push_back({"--swap", "/sys/devices/system/cpu/online", Out});
    }
    for (const std::vector<std::string>& Args : Runs) {
        const test::CliRun Result = RunCli(Args);
        EXPECT_EQ(Result.Status, 2) << Args[1];
        EXPECT_NE(Result.Out.find("Not a regular file"), std::string::npos) << Result.Out;
        EXPECT_FALSE(fs::exists(Out));
    }
}

TEST(CliFilesPosix, AReplacedFileKeepsItsModeAndAsRootItsOwner) {
    const test::TempDir Dir;
    const std::string In = test::WriteImage(Dir, "b.img", test::MakeImage({}));
    const std::string Out = test::WriteImage(Dir, "priv.bin", Bytes(4, 1));
    ASSERT_EQ(::chmod(Out.c_str(), 0600), 0);
    const bool Root = ::geteuid() == 0;
    if (Root) {
        ASSERT_EQ(::chown(Out.c_str(), 1234, 4321), 0);
    }
    EXPECT_EQ(RunCli({"--swap", In, Out, "--force"}).Status, 0);
    struct stat Status {};
    ASSERT_EQ(::stat(Out.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0600u);
    if (Root) {
        EXPECT_EQ(Status.st_uid, 1234u);
        EXPECT_EQ(Status.st_gid, 4321u);
    }
    EXPECT_EQ(test::ReadImage(Out), test::MakeImage({.Swapped = true}));
}

// A split cut while its chips took their names left two of them and a temporary of the third:
// the same split run again takes the two as written, writes the others and removes what the cut
// left; its dry run says so. A chip file that holds other bytes is still refused.
TEST(CliFilesPosix, ASplitCutWhileNamingItsChipsIsCompletedByItsRerun) {
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.Kind = Layout::FourLane});
    const std::string Path = test::WriteImage(Dir, "tos.img", Image);
    const std::vector<Bytes> Chips = SplitChips(Image, 4);
    const auto Cut = [&](const Bytes& Second) {
        test::WriteImage(Dir, "tos_0.bin", Chips[0]);
        test::WriteImage(Dir, "tos_1.bin", Second);
        fs::remove(Dir.File("tos_2.bin"));
        fs::remove(Dir.File("tos_3.bin"));
        test::WriteImage(Dir, ".quorvex-c2u8t0ff", Bytes(Chips[2].begin(), Chips[2].end() - 9));
    };
    Cut(Chips[1]);
    const fs::path First = Dir.File("tos_0.bin");
    const auto Written = fs::last_write_time(First);
    const CliRun DryRun = RunCli({"--split", "--dry-run", Path});
    EXPECT_EQ(DryRun.Status, 0) << DryRun.Out;
    EXPECT_NE(DryRun.Out.find("tos_1.bin (131072 bytes, there already)."), std::string::npos)
        << DryRun.Out;
    EXPECT_NE(DryRun.Out.find("tos_2.bin (131072 bytes, new)."), std::string::npos) << DryRun.Out;
    const CliRun Again = RunCli({"--split", Path});
    EXPECT_EQ(Again.Status, 0) << Again.Out << Again.Err;
    for (std::size_t K = 0; K < 4; ++K) {
        EXPECT_EQ(test::ReadImage(Dir.File("tos_" + std::to_string(K) + ".bin")), Chips[K]) << K;
    }
    EXPECT_EQ(fs::last_write_time(First), Written);
    EXPECT_EQ(
        test::FileNames(Dir.Path()),
        (std::set<std::string>{"tos.img", "tos_0.bin", "tos_1.bin", "tos_2.bin", "tos_3.bin"}));

    Bytes Other = Chips[1];
    Other[7] ^= 1;
    Cut(Other);
    const CliRun Refused = RunCli({"--split", Path});
    EXPECT_EQ(Refused.Status, 2);
    EXPECT_EQ(Refused.Err, "quorvex-cli: " + Path + ": Cannot create file \"" +
                               Dir.File("tos_1.bin") +
                               "\". It exists already; --force replaces it\n");
    EXPECT_EQ(test::ReadImage(Dir.File("tos_1.bin")), Other);
    EXPECT_FALSE(fs::exists(Dir.File("tos_2.bin")));
}

}  // namespace
}  // namespace quorvex
