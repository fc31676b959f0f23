// The durability order of quorvex-cli as the system sees it: strace records the real system
// calls, so a seam that stopped calling the system (a flush that does nothing) fails here
// although every in-process test still passes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "tests/cli/writing_commands.h"

extern char** environ;

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// quorvex-cli Args under strace with the options Traced, its standard output thrown away: the
// wait status, which strace passes on from the program (a signal that ended it ends strace).
int RunTraced(std::vector<std::string> Traced, const std::vector<std::string>& Args) {
    std::vector<std::string> Command{"strace", "-qq"};
    Command.insert(Command.end(), Traced.begin(), Traced.end());
    Command.push_back(QUORVEX_CLI_PATH);
    Command.insert(Command.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& Arg : Command) {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    // The leak checker of a sanitized build cannot work under a tracer and fails the run as it
    // ends; what is traced here is the files, not the memory.
    std::vector<std::string> Environment{"ASAN_OPTIONS=detect_leaks=0"};
    for (char** Each = environ; *Each != nullptr; ++Each) {
        if (std::strncmp(*Each, "ASAN_OPTIONS=", 13) == 0) {
            Environment.front() = std::string(*Each) + ":detect_leaks=0";
        } else {
            Environment.emplace_back(*Each);
        }
    }
    std::vector<char*> Envp;
    for (std::string& Each : Environment) {
        Envp.push_back(Each.data());
    }
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    EXPECT_EQ(posix_spawnp(&Pid, "strace", &Actions, nullptr, Argv.data(), Envp.data()), 0)
        << "strace is needed (scripts/install-deps installs it)";
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return Status;
}

// The calls that quorvex-cli Args makes, one line each, as strace writes them.
std::vector<std::string> TracedCalls(const test::TempDir& Dir, const std::vector<std::string>& Args,
                                     const std::string& Calls =
                                         "openat,pwrite64,write,fsync,"
                                         "fdatasync,linkat,rename,"
                                         "renameat,renameat2") {
    const std::string Log = Dir.File("calls.txt");
    RunTraced({"-s", "4096", "-o", Log, "-e", "trace=" + Calls}, Args);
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

// A change of country of a doubled image writes four regions into one file (each copy's os_conf
// and sums): each goes in only once those before it are on storage, as the system would
// otherwise put them there in any order, and a power cut could leave new sums under the old
// country.
TEST(CliDurability, EachRegionOfAFileIsOnStorageBeforeTheNextGoesIn) {
    const test::TempDir Dir;
    Bytes Image = test::MakeImage({.Kind = Layout::TwoLane, .Header = test::HeaderFields{}});
    Image.insert(Image.end(), Image.begin(), Image.end());
    const std::string Path = test::WriteImage(Dir, "tos206.img", Image);
    const std::vector<std::string> Calls =
        TracedCalls(Dir, {"--set-country", "fr", Path}, "openat,pwrite64,fsync");
    const std::vector<std::string> Opened =
        Returned(Calls, std::regex("^openat\\(AT_FDCWD, \"" + Path + "\", O_RDWR"));
    ASSERT_EQ(Opened.size(), 1u);
    std::string Order;  // w for a write of the file, f for its flush
    for (const std::string& Call : Calls) {
        if (Call.starts_with("pwrite64(" + Opened[0] + ", ")) {
            Order += 'w';
        } else if (Call.starts_with("fsync(" + Opened[0] + ")")) {
            Order += 'f';
        }
    }
    EXPECT_EQ(Order, "wfwfwfwf");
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

// A command that changes files, the files as they are before it, and where their sums stand
// (high byte, low byte), in each file's own offsets.
struct Interruptible {
    std::string Name;
    std::vector<std::string> Options;
    std::map<std::string, Bytes> Files;  // in the order the command takes them
    std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> Sums;
};

std::vector<std::pair<std::size_t, std::size_t>> LaneSums(std::int32_t Size, std::size_t Lanes) {
    const auto End = static_cast<std::size_t>(Size);
    std::vector<std::pair<std::size_t, std::size_t>> Sums;
    for (std::size_t K = 0; K < Lanes; ++K) {
        Sums.emplace_back(End - 2 * Lanes + K, End - Lanes + K);
    }
    return Sums;
}

Bytes Twice(Bytes Image) {
    Image.insert(Image.end(), Image.begin(), Image.end());
    return Image;
}

std::vector<Interruptible> InterruptibleCommands() {
    const test::HeaderFields German{.Conf = 0x0003};
    const auto Doubled = [&](unsigned WrongSums) {
        return Twice(
            test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = WrongSums, .Header = German}));
    };
    const auto TwoImages = [&](bool Swapped) {
        Bytes File = test::MakeImage(
            {.Kind = Layout::TwoLane, .Minor = 6, .Swapped = Swapped, .Header = German});
        const Bytes Second = test::MakeImage({.Kind = Layout::TwoLane,
                                              .Minor = 5,
                                              .Swapped = Swapped,
                                              .Header = German,
                                              .Seed = 11});
        File.insert(File.end(), Second.begin(), Second.end());
        return File;
    };
    auto DoubledSums = LaneSums(test::Size256K, 2);
    for (const auto& [High, Low] : LaneSums(test::Size512K, 2)) {
        DoubledSums.emplace_back(High, Low);
    }
    Interruptible Chips{"four chips", {"--chips", "--repair"}, {}, {}};
    const std::vector<Bytes> Split =
        SplitChips(test::MakeImage({.Kind = Layout::FourLane, .Minor = 6, .WrongSums = 0b1101}), 4);
    for (std::size_t K = 0; K < Split.size(); ++K) {
        const std::string Name = "tos306_" + std::to_string(K) + ".bin";
        Chips.Files[Name] = Split[K];
        Chips.Sums[Name] = LaneSums(static_cast<std::int32_t>(Split[K].size()), 1);
    }
    return {
        {"four lanes",
         {},
         {{"tos306.img",
           test::MakeImage({.Kind = Layout::FourLane, .Minor = 6, .WrongSums = 0b1011})}},
         {{"tos306.img", LaneSums(test::Size512K, 4)}}},
        {"a doubled image", {}, {{"tos206.img", Doubled(0b11)}}, {{"tos206.img", DoubledSums}}},
        // os_conf goes first, then the sums: run again, the change finds the country set.
        {"a country of TOS 4.04",
         {"--set-country", "fr"},
         {{"tos404.img", test::MakeImage({.Header = German})}},
         {{"tos404.img", LaneSums(test::Size512K, 1)}}},
        {"a country of a doubled TOS 2.06",
         {"--set-country", "fr"},
         {{"tos206.img", Doubled(0)}},
         {{"tos206.img", DoubledSums}}},
        // Cut at the second image's sums, the rerun reads its header as a second image's.
        {"a country of two TOS 2.x images",
         {"--set-country", "fr"},
         {{"two.img", TwoImages(false)}},
         {{"two.img", DoubledSums}}},
        {"the video of two byte-swapped TOS 2.x images",
         {"--set-video", "NTSC"},
         {{"two.img", TwoImages(true)}},
         {{"two.img", DoubledSums}}},
        Chips,
    };
}

// The files of Command, as they stand in Dir.
std::map<std::string, Bytes> FilesNow(const test::TempDir& Dir, const Interruptible& Command) {
    std::map<std::string, Bytes> Now;
    for (const auto& [Name, Before] : Command.Files) {
        Now[Name] = test::ReadImage(Dir.File(Name));
    }
    return Now;
}

std::vector<std::string> Arguments(const test::TempDir& Dir, const Interruptible& Command) {
    std::vector<std::string> Args = Command.Options;
    for (const auto& [Name, Before] : Command.Files) {
        Args.push_back(Dir.File(Name));
    }
    return Args;
}

void WriteFiles(const test::TempDir& Dir, const Interruptible& Command) {
    for (const auto& [Name, Before] : Command.Files) {
        test::WriteImage(Dir, Name, Before);
    }
}

// A signal comes at each of the command's file writes in turn. SIGINT and SIGTERM wait until
// every change is on storage and then end the run; after SIGKILL no sum is half old and half
// new, and the same command run again completes the change.
TEST(CliDurability, AnInterruptedRunLeavesNoFileHalfChanged) {
    for (const Interruptible& Command : InterruptibleCommands()) {
        const test::TempDir Whole;
        WriteFiles(Whole, Command);
        const std::vector<std::string> Calls =
            TracedCalls(Whole, Arguments(Whole, Command), "pwrite64");
        const auto Writes =
            static_cast<int>(std::count_if(Calls.begin(), Calls.end(), [](const std::string& Call) {
                return Call.starts_with("pwrite64(");
            }));
        ASSERT_GE(Writes, 1) << Command.Name;
        const std::map<std::string, Bytes> After = FilesNow(Whole, Command);
        for (int When = 1; When <= Writes; ++When) {
            for (const int Signal : {SIGINT, SIGTERM, SIGKILL}) {
                const std::string Case = Command.Name + ", " + sigabbrev_np(Signal) + " at write " +
                                         std::to_string(When);
                const test::TempDir Dir;
                WriteFiles(Dir, Command);
                const int Status = RunTraced({"-f", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                                              "inject=pwrite64:signal=" + std::to_string(Signal) +
                                                  ":when=" + std::to_string(When)},
                                             Arguments(Dir, Command));
                EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << Case;
                const std::map<std::string, Bytes> Now = FilesNow(Dir, Command);
                if (Signal != SIGKILL) {
                    EXPECT_TRUE(Now == After || Now == Command.Files) << Case;
                    continue;
                }
                for (const auto& [Name, Sums] : Command.Sums) {
                    const Bytes& Old = Command.Files.at(Name);
                    const Bytes& New = After.at(Name);
                    for (const auto& [High, Low] : Sums) {
                        const auto Sum = [&](const Bytes& Image) {
                            return std::pair(Image[High], Image[Low]);
                        };
                        EXPECT_TRUE(Sum(Now.at(Name)) == Sum(Old) || Sum(Now.at(Name)) == Sum(New))
                            << Case << ": " << Name << " at " << High;
                    }
                }
                RunTraced({"-o", "/dev/null", "-e", "trace=none"}, Arguments(Dir, Command));
                EXPECT_TRUE(FilesNow(Dir, Command) == After) << Case << ", run again";
            }
        }
    }
}

// SIGKILL at each write, link and rename of every command that writes, as strace stops the
// real program there: each file is left as it was or as the whole run leaves it, or the same
// command run again completes it and leaves no temporary.
TEST(CliDurability, ARunKilledAtAnyWriteOrNameIsCompletedByItsRerun) {
    const std::vector<std::string> Killing{"pwrite64", "linkat", "renameat2", "rename"};
    for (const test::WritingCommand& Command : test::WritingCommands()) {
        if (Command.NamedTemporaries) {
            continue;  // strace cannot take the unnamed files away; the in-process sweep does
        }
        const test::TempDir Whole, Logs;
        test::WriteFiles(Whole, Command);
        const std::vector<std::string> Calls =
            TracedCalls(Logs, test::Arguments(Whole, Command), "pwrite64,linkat,renameat2,rename");
        const test::Folder After = test::FolderNow(Whole);
        for (const std::string& Call : Killing) {
            const auto Count = std::count_if(
                Calls.begin(), Calls.end(),
                [&](const std::string& Line) { return Line.starts_with(Call + "("); });
            for (int When = 1; When <= Count; ++When) {
                const std::string Case =
                    Command.Name + ", killed at " + Call + " " + std::to_string(When);
                const test::TempDir Dir;
                test::WriteFiles(Dir, Command);
                const std::vector<std::string> Args = test::Arguments(Dir, Command);
                const int Status =
                    RunTraced({"-f", "-o", "/dev/null", "-e", "trace=" + Call, "-e",
                               "inject=" + Call + ":signal=SIGKILL:when=" + std::to_string(When)},
                              Args);
                EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Case;
                const test::Folder Now = test::FolderNow(Dir);
                if (Now == Command.Files || Now == After) {
                    continue;
                }
                const int Again = RunTraced({"-o", "/dev/null", "-e", "trace=none"}, Args);
                EXPECT_TRUE(WIFEXITED(Again) && WEXITSTATUS(Again) == 0) << Case << ", run again";
                EXPECT_TRUE(test::FolderNow(Dir) == After) << Case << ", run again";
            }
        }
    }
}

}  // namespace
}  // namespace quorvex
