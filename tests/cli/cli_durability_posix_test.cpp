// The durability order of quorvex-cli as the system sees it: strace records the real system
// calls, so a seam that stopped calling the system (a flush that does nothing) fails here
// although every in-process test still passes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "testing/image_builder.h"
#include "testing/temp_files.h"

extern char** environ;

namespace quorvex {
namespace {

using test::Layout;

// The calls that quorvex-cli Args makes, one line each, as strace writes them.
std::vector<std::string> TracedCalls(const test::TempDir& Dir,
                                     const std::vector<std::string>& Args) {
    const std::string Log = Dir.File("calls.txt");
    std::vector<std::string> Command{"strace",
                                     "-qq",
                                     "-s",
                                     "4096",
                                     "-o",
                                     Log,
                                     "-e",
                                     "trace=openat,pwrite64,write,fsync,fdatasync,linkat,rename,"
                                     "renameat,renameat2",
                                     QUORVEX_CLI_PATH};
    Command.insert(Command.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& Arg : Command) {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    EXPECT_EQ(posix_spawnp(&Pid, "strace", &Actions, nullptr, Argv.data(), environ), 0)
        << "strace is needed (scripts/install-deps installs it)";
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    std::ifstream In(Log);
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(In, Line);) {
        Lines.push_back(Line);
    }
    return Lines;
}

// The descriptors that the calls matching Pattern returned.
std::vector<std::string> Returned(const std::vector<std::string>& Calls,
                                  const std::regex& Pattern) {
    std::vector<std::string> Descriptors;
    const std::regex Result(R"(= (\d+)$)");
    for (const std::string& Call : Calls) {
        std::smatch Found;
        if (std::regex_search(Call, Pattern) && std::regex_search(Call, Found, Result)) {
            Descriptors.push_back(Found[1]);
        }
    }
    return Descriptors;
}

// The index of the first call at or after From that starts with Start, Calls.size() for none.
std::size_t First(const std::vector<std::string>& Calls, const std::string& Start,
                  std::size_t From = 0) {
    for (std::size_t I = From; I < Calls.size(); ++I) {
        if (Calls[I].starts_with(Start)) {
            return I;
        }
    }
    return Calls.size();
}

TEST(CliDurability, TheSumsAreOnStorageBeforeTheSuccessLine) {
    const test::TempDir Dir;
    const std::string Image = test::WriteImage(
        Dir, "tos.img", test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 2}));
    const std::vector<std::string> Calls = TracedCalls(Dir, {Image});
    const std::vector<std::string> Opened =
        Returned(Calls, std::regex("^openat\\(AT_FDCWD, \"" + Image + "\", O_RDWR"));
    ASSERT_EQ(Opened.size(), 1u);
    const std::string File = Opened[0];
    const std::size_t Written = First(Calls, "pwrite64(" + File + ", ");
    const std::size_t Flushed = First(Calls, "fsync(" + File + ")", Written);
    std::size_t Told = Calls.size();
    for (std::size_t I = 0; I < Calls.size(); ++I) {
        if (Calls[I].starts_with("write(1, ") &&
            Calls[I].find("File successfully updated and saved.") != std::string::npos) {
            Told = I;
        }
    }
    EXPECT_LT(Written, Flushed);
    EXPECT_LT(Flushed, Told);
    EXPECT_LT(Told, Calls.size());
}

TEST(CliDurability, ChipsAreOnStorageBeforeTheirNamesAndTheFolderAfter) {
    const test::TempDir Dir;
    const std::string Image =
        test::WriteImage(Dir, "tos.img", test::MakeImage({.Kind = Layout::FourLane}));
    const std::vector<std::string> Calls = TracedCalls(Dir, {"--split", Image});
    // An unnamed file, or a named temporary where the file system has none.
    const std::vector<std::string> Chips =
        Returned(Calls, std::regex("^openat\\(.*(O_TMPFILE|O_EXCL)"));
    ASSERT_EQ(Chips.size(), 4u);
    std::size_t LastFlush = 0, FirstName = Calls.size(), LastName = 0;
    for (const std::string& Chip : Chips) {
        LastFlush = std::max(LastFlush, First(Calls, "fsync(" + Chip + ")"));
    }
    for (std::size_t I = 0; I < Calls.size(); ++I) {
        if (std::regex_search(Calls[I], std::regex("^(linkat|rename).*_[0-3]\\.bin\""))) {
            FirstName = std::min(FirstName, I);
            LastName = I;
        }
    }
    const std::vector<std::string> Folders =
        Returned(Calls, std::regex("^openat\\(AT_FDCWD, \"" + Dir.Path().string() +
                                   "\", O_RDONLY\\|O_CLOEXEC\\|O_DIRECTORY"));
    ASSERT_FALSE(Folders.empty());
    EXPECT_LT(LastFlush, FirstName);
    EXPECT_LT(FirstName, Calls.size());
    EXPECT_LT(LastName, First(Calls, "fsync(" + Folders.back() + ")", LastName));
}

}  // namespace
}  // namespace quorvex
