// Every call that a writing command makes through the seam, made to fail in turn: only that one
// call, or that one and every call after it, as a disk that fills or a file system that goes
// away. Whatever call fails, the run ends with one error line and exit status 2, and leaves each
// file as it was or as the whole run leaves it, or in a state that the same command run again
// completes; no temporary stays behind.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testing/faulty_system_posix.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/writing_commands.h"

namespace quorvex {
namespace {

using test::Folder;
using test::WritingCommand;

std::size_t LineCount(const std::string& Text) {
    return static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

std::size_t ErrorLines(const std::string& Log) {
    std::size_t Count = Log.starts_with("Error: ") ? 1 : 0;
    for (std::size_t At = Log.find("\nError: "); At != std::string::npos;
         At = Log.find("\nError: ", At + 1)) {
        ++Count;
    }
    return Count;
}

// The calls whose failure leaves bytes or names off storage, which no run may pass over.
bool MustBeTold(const std::string& Call) {
    for (const char* Name : {"write ", "pwrite ", "fsync ", "link ", "rename ", "fchmod "}) {
        if (Call.starts_with(Name)) {
            return true;
        }
    }
    return false;
}

// Whether every name in Now is one that the folder had before or after the whole run.
bool OnlyTheirNames(const Folder& Now, const Folder& Before, const Folder& After) {
    return std::all_of(Now.begin(), Now.end(), [&](const auto& File) {
        return Before.contains(File.first) || After.contains(File.first);
    });
}

// How a fault takes the calls from the one it starts at.
enum class Lasting { Once, ForGood };

struct FaultedRun {
    test::CliRun Result;
    std::string Failed;  // the call that failed first, as "name path"
};

// The command's calls where the file system it asks for has no unnamed files: Fault answers
// every other call, and counts it when Counted.
void Install(test::FaultySystemCalls& Calls, const WritingCommand& Command,
             std::function<int(const test::SystemCall&)> Fault) {
    Calls.WithoutRenameNoReplace = Command.NamedTemporaries;
    Calls.FlushesReachTheDisk = false;
    Calls.Fault = [&Command, Fault](const test::SystemCall& Call) {
        return Command.NamedTemporaries && test::OpensUnnamed(Call) ? EOPNOTSUPP : Fault(Call);
    };
}

// The command in Dir with call number Nth failing (EIO), alone or with every call after it.
FaultedRun RunWithFault(const test::TempDir& Dir, const WritingCommand& Command, int Nth,
                        Lasting How) {
    test::FaultySystemCalls Calls;
    int Made = 0;
    std::string Failed;
    Install(Calls, Command, [&](const test::SystemCall& Call) {
        const int Number = ++Made;
        if (Number == Nth) {
            Failed = Call.Name + " " + Call.Path;
        }
        return Number == Nth || (How == Lasting::ForGood && Number > Nth) ? EIO : 0;
    });
    return {test::RunCli(test::Arguments(Dir, Command)), Failed};
}

// The same command run again, without a fault.
test::CliRun RunAgain(const test::TempDir& Dir, const WritingCommand& Command) {
    test::FaultySystemCalls Calls;
    Install(Calls, Command, [](const test::SystemCall&) { return 0; });
    return test::RunCli(test::Arguments(Dir, Command));
}

// The calls that the whole run makes, and the folder it leaves.
std::pair<std::vector<test::SystemCall>, Folder> WholeRun(const WritingCommand& Command) {
    const test::TempDir Dir;
    test::WriteFiles(Dir, Command);
    test::FaultySystemCalls Calls;
    std::vector<test::SystemCall> Made;
    Install(Calls, Command, [&](const test::SystemCall& Call) {
        Made.push_back(Call);
        return 0;
    });
    const test::CliRun Result = test::RunCli(test::Arguments(Dir, Command));
    EXPECT_EQ(Result.Status, 0) << Command.Name << ": " << Result.Out << Result.Err;
    return {Made, test::FolderNow(Dir)};
}

TEST(CliFaultSweep, EveryFailedCallEndsTheRunWithOneErrorAndNoHalfChangedFile) {
    for (const WritingCommand& Command : test::WritingCommands()) {
        const auto [Calls, After] = WholeRun(Command);
        ASSERT_FALSE(Calls.empty()) << Command.Name;
        for (const Lasting How : {Lasting::Once, Lasting::ForGood}) {
            for (int Nth = 1; Nth <= static_cast<int>(Calls.size()); ++Nth) {
                const test::TempDir Dir;
                test::WriteFiles(Dir, Command);
                const FaultedRun Run = RunWithFault(Dir, Command, Nth, How);
                const std::string Case = Command.Name + ", call " + std::to_string(Nth) + " (" +
                                         Run.Failed + ")" +
                                         (How == Lasting::ForGood ? " and every one after" : "");
                const Folder Now = test::FolderNow(Dir);
                // A call that has a way around it (a look at a name, the unnamed file, a close)
                // may fail and the run succeed all the same, with the whole run's files; one
                // that puts bytes or names on storage may not.
                if (Run.Result.Status == 0) {
                    EXPECT_TRUE(Now == After) << Case;
                    EXPECT_FALSE(MustBeTold(Run.Failed)) << Case;
                    continue;
                }
                EXPECT_EQ(Run.Result.Status, 2) << Case;
                EXPECT_EQ(LineCount(Run.Result.Err), 1u) << Case << ": " << Run.Result.Err;
                EXPECT_EQ(ErrorLines(Run.Result.Out), 1u) << Case << ": " << Run.Result.Out;
                if (Now == Command.Files || Now == After) {
                    continue;
                }
                // One failed call leaves room to take back what went in, but for files that
                // replaced others already, which the error names, and leaves no temporary; only
                // calls that fail from then on may leave temporaries for the rerun to clear away.
                if (How == Lasting::Once) {
                    EXPECT_NE(Run.Result.Out.find(". New already: "), std::string::npos)
                        << Case << ": neither old nor new";
                    EXPECT_TRUE(OnlyTheirNames(Now, Command.Files, After)) << Case;
                }
                const test::CliRun Again = RunAgain(Dir, Command);
                EXPECT_EQ(Again.Status, 0) << Case << ", run again: " << Again.Out << Again.Err;
                EXPECT_TRUE(test::FolderNow(Dir) == After) << Case << ", run again";
            }
        }
    }
}

// How a child that a kill ended before its call tells it.
constexpr int Killed = 99;

// The command in Dir in a child that ends before its call number Nth at once, without a word or
// a clean-up, as SIGKILL leaves a run between two calls: its wait status.
int KilledAt(const test::TempDir& Dir, const WritingCommand& Command, int Nth) {
    const pid_t Child = ::fork();
    if (Child == 0) {
        test::FaultySystemCalls Calls;
        int Made = 0;
        Install(Calls, Command, [&](const test::SystemCall&) {
            if (++Made == Nth) {
                ::_exit(Killed);
            }
            return 0;
        });
        test::RunCli(test::Arguments(Dir, Command));
        ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Status;
}

// Whether Call changes what the folder holds: between two such calls a kill leaves the same.
bool ChangesTheFolder(const test::SystemCall& Call) {
    if (Call.Name == "open") {
        return (Call.Flags & O_CREAT) != 0 || test::OpensUnnamed(Call);
    }
    for (const char* Name : {"write", "pwrite", "link", "rename", "unlink", "fchmod", "fchown"}) {
        if (Call.Name == Name) {
            return true;
        }
    }
    return false;
}

// A run killed before each of its calls that change the folder, in turn, leaves each file old
// or new, or the same command run again completes them all and leaves no temporary, also under
// temporary names.
TEST(CliFaultSweep, ARunKilledBeforeAnyCallIsCompletedByItsRerun) {
    for (const WritingCommand& Command : test::WritingCommands()) {
        const auto [Calls, After] = WholeRun(Command);
        for (int Nth = 1; Nth <= static_cast<int>(Calls.size()); ++Nth) {
            if (!ChangesTheFolder(Calls[static_cast<std::size_t>(Nth - 1)])) {
                continue;
            }
            const std::string Case = Command.Name + ", killed before call " + std::to_string(Nth);
            const test::TempDir Dir;
            test::WriteFiles(Dir, Command);
            const int Status = KilledAt(Dir, Command, Nth);
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == Killed) << Case;
            const Folder Now = test::FolderNow(Dir);
            if (Now == Command.Files || Now == After) {
                continue;
            }
            const test::CliRun Again = RunAgain(Dir, Command);
            EXPECT_EQ(Again.Status, 0) << Case << ", run again: " << Again.Out << Again.Err;
            EXPECT_TRUE(test::FolderNow(Dir) == After) << Case << ", run again";
        }
    }
}

}  // namespace
}  // namespace quorvex
