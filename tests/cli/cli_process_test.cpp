// quorvex-cli as a process, in the hostile places a script or a service manager may start it:
// closed standard descriptors, a file-size limit, and a kill at any moment.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/chip_commands.h"
#include "cli/cli.h"
#include "engine/chips/chips.h"
#include "testing/child_output.h"
#include "testing/faulty_system_posix.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

struct Spawned {
    pid_t Pid;
    int Output;  // read end of the child's standard output, or -1
};

struct ChildSetup {
    bool CloseStandardOutput = false;
    // Standard output a pipe whose reader has gone before the first write; standard error into
    // the pipe.
    bool ReaderGone = false;
    rlim_t FileSizeLimit = RLIM_INFINITY;
    // When given, standard output goes to this file and standard error into the pipe.
    const char* StandardOutputTo = nullptr;
    rlim_t DescriptorLimit = RLIM_INFINITY;    // ulimit -n
    rlim_t AddressSpaceLimit = RLIM_INFINITY;  // ulimit -v, in bytes
};

// Starts quorvex-cli with Args; its standard output goes into a pipe, or when it is closed its
// standard error does.
Spawned Spawn(const std::vector<std::string>& Args, const ChildSetup& Setup = {}) {
    int Pipe[2] = {-1, -1};
    if (::pipe(Pipe) != 0) {
        return {-1, -1};
    }
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // As a shell starts it: the program must ignore SIGPIPE itself.
        ::signal(SIGPIPE, SIG_DFL);
        if (Setup.ReaderGone) {
            int Gone[2] = {-1, -1};
            if (::pipe(Gone) != 0) {
                ::_exit(127);
            }
            ::close(Gone[0]);
            ::dup2(Gone[1], STDOUT_FILENO);
            ::close(Gone[1]);
            ::dup2(Pipe[1], STDERR_FILENO);
            ::close(Pipe[0]);
            ::close(Pipe[1]);
        } else if (Setup.CloseStandardOutput) {
            ::dup2(Pipe[1], STDERR_FILENO);
            ::close(Pipe[0]);
            ::close(Pipe[1]);
            ::close(STDOUT_FILENO);
        } else if (Setup.StandardOutputTo != nullptr) {
            const int Target = ::open(Setup.StandardOutputTo, O_WRONLY);
            ::dup2(Target, STDOUT_FILENO);
            ::dup2(Pipe[1], STDERR_FILENO);
            ::close(Target);
            ::close(Pipe[0]);
            ::close(Pipe[1]);
        } else {
            ::dup2(Pipe[1], STDOUT_FILENO);
            ::close(Pipe[0]);
            ::close(Pipe[1]);
        }
        const rlimit Limit{Setup.FileSizeLimit, Setup.FileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        if (Setup.DescriptorLimit != RLIM_INFINITY) {
            const rlimit Descriptors{Setup.DescriptorLimit, Setup.DescriptorLimit};
            ::setrlimit(RLIMIT_NOFILE, &Descriptors);
        }
        const rlimit AddressSpace{Setup.AddressSpaceLimit, Setup.AddressSpaceLimit};
        ::setrlimit(RLIMIT_AS, &AddressSpace);
        std::vector<char*> Argv{const_cast<char*>(QUORVEX_CLI_PATH)};
        for (const std::string& Arg : Args) {
            Argv.push_back(const_cast<char*>(Arg.c_str()));
        }
        Argv.push_back(nullptr);
        ::execv(QUORVEX_CLI_PATH, Argv.data());
        ::_exit(127);
    }
    if (Pipe[1] >= 0) {
        ::close(Pipe[1]);
    }
    return {Pid, Pipe[0]};
}

int Wait(pid_t Pid) {
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return Status;
}

// The images are still checked, and nothing of theirs goes where the output was; the lost log
// is a write error.
TEST(CliProcess, ClosedStandardOutputNeverReachesAnImageAndIsAWriteError) {
    const test::TempDir Dir;
    const Bytes Right = test::MakeImage({});
    const std::string First = test::WriteImage(Dir, "d1.img", test::MakeImage({.WrongSums = 1}));
    const std::string Second = test::WriteImage(Dir, "d2.img", Right);
    std::vector<std::vector<std::string>> Commands = test::EveryCommand(Dir);
    Commands.push_back({First, Second});
    for (const std::vector<std::string>& Args : Commands) {
        const Spawned Child = Spawn(Args, {.CloseStandardOutput = true});
        const std::string Errors = test::ReadToEnd(Child.Output);
        const int Status = Wait(Child.Pid);
        ASSERT_TRUE(WIFEXITED(Status)) << Args[0];
        EXPECT_EQ(WEXITSTATUS(Status), 2) << Args[0];
        // A run of two images sums them up first.
        EXPECT_EQ(Errors, std::string(Args.size() == 2 && Args[0] == First
                                          ? "quorvex-cli: 2 files: 1 correct, 1 repaired\n"
                                          : "") +
                              "quorvex-cli: cannot write standard output: Bad file descriptor\n");
    }
    EXPECT_EQ(test::ReadImage(First), Right);
    EXPECT_EQ(test::ReadImage(Second), Right);
}

// A reader that goes early (quorvex-cli w*.img | head -1) is a closed output: every image is
// still repaired, and the run ends with the summary, the write error and status 2.
TEST(CliProcess, APipeWhoseReaderHasGoneIsAWriteError) {
    const test::TempDir Dir;
    const Bytes Right = test::MakeImage({});
    std::vector<std::string> Wrong;
    for (int K = 1; K <= 6; ++K) {
        Wrong.push_back(test::WriteImage(Dir, "w" + std::to_string(K) + ".img",
                                         test::MakeImage({.WrongSums = 1})));
    }
    const Spawned Child = Spawn(Wrong, {.ReaderGone = true});
    const std::string Errors = test::ReadToEnd(Child.Output);
    const int Status = Wait(Child.Pid);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 2);
    EXPECT_EQ(Errors,
              "quorvex-cli: 6 files: 6 repaired\n"
              "quorvex-cli: cannot write standard output: Broken pipe\n");
    for (const std::string& Image : Wrong) {
        EXPECT_EQ(test::ReadImage(Image), Right) << Image;
    }
}

// A full disk behind standard output: every command says so on standard error and exits 2.
TEST(CliProcess, AFullStandardOutputIsALineOnStandardErrorAndStatus2) {
    const test::TempDir Dir;
    for (const std::vector<std::string>& Args : test::EveryCommand(Dir)) {
        const Spawned Child = Spawn(Args, {.StandardOutputTo = "/dev/full"});
        const std::string Errors = test::ReadToEnd(Child.Output);
        const int Status = Wait(Child.Pid);
        ASSERT_TRUE(WIFEXITED(Status)) << Args[0];
        EXPECT_EQ(WEXITSTATUS(Status), 2) << Args[0];
        EXPECT_EQ(Errors, "quorvex-cli: cannot write standard output: No space left on device\n")
            << Args[0];
    }
}

TEST(CliProcess, AFileSizeLimitIsAWriteErrorAndTheRunGoesOn) {
    const test::TempDir Dir;
    // 256 KiB: the whole-image sum at the end of a 512 KB image lies past it, the lane sums of
    // a 256 KB image just inside.
    const std::string Beyond = test::WriteImage(Dir, "tos4.img", test::MakeImage({.WrongSums = 1}));
    const Bytes Lanes = test::MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b11});
    const std::string Inside = test::WriteImage(Dir, "tos2.img", Lanes);
    const Spawned Child = Spawn({Beyond, Inside}, {.FileSizeLimit = 262144});
    const std::string Output = test::ReadToEnd(Child.Output);
    const int Status = Wait(Child.Pid);
    ASSERT_TRUE(WIFEXITED(Status)) << "signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 2);
    EXPECT_NE(Output.find("CRC mismatch! Fixing...\nError: Stream write error: File too large\n"),
              std::string::npos)
        << Output;
    EXPECT_EQ(test::ReadImage(Beyond), test::MakeImage({.WrongSums = 1}));
    EXPECT_EQ(test::ReadImage(Inside), test::MakeImage({.Kind = Layout::TwoLane}));
}

TEST(CliProcess, AFileNamedWithControlCharactersCannotDriveTheTerminal) {
    const test::TempDir Dir;
    const std::string Path =
        test::WriteImage(Dir, "evil\x1b]0;owned\x07\nError: fake.img", test::MakeImage({}));
    const Spawned Child = Spawn({Path});
    const std::string Output = test::ReadToEnd(Child.Output);
    EXPECT_EQ(WEXITSTATUS(Wait(Child.Pid)), 0);
    EXPECT_NE(Output.find("\nFile name: evil\\x1B]0;owned\\x07\\x0AError: fake.img\n"),
              std::string::npos)
        << Output;
    EXPECT_EQ(Output.find_first_of("\x1b\x07"), std::string::npos);
}

// Under limits that leave fewer descriptors, or less address space, than a thread for each
// processor would take, a batch of checks gives every file its verdict and the lines that the
// file taken alone gives, on threads fewer or one (it used to end in "terminate called after
// throwing an instance of 'std::system_error'", and 82 of 100 files "Too many open files").
TEST(CliProcess, ABatchUnderLimitsGivesEveryVerdict) {
    const Layout Kinds[] = {Layout::Tos4, Layout::StBook, Layout::TwoLane, Layout::FourLane};
    const test::TempDir Dir;
    std::vector<std::string> Paths;
    std::vector<std::string> Alone;
    for (int I = 0; I < 100; ++I) {
        Paths.push_back(test::WriteImage(
            Dir, "rom" + std::to_string(I) + ".img",
            test::MakeImage({.Kind = Kinds[I % 4], .WrongSums = I % 8 == 0 ? 1U : 0U})));
        Alone.push_back(test::RunCli({"--check", Paths.back()}).Out);
    }
    const struct {
        rlim_t Descriptors, AddressSpace;
        int Files;
        const char* Summary;
    } Rows[] = {
        {9, RLIM_INFINITY, 100, "quorvex-cli: 100 files: 87 correct, 13 wrong\n"},
        {RLIM_INFINITY, rlim_t{64000} << 10, 40, "quorvex-cli: 40 files: 35 correct, 5 wrong\n"}};
    for (const auto& Row : Rows) {
        // The sanitizers' shadow memory takes more than the address space left, and their
        // runtime opens a pipe of its own to test memory before it reports on it: without a
        // descriptor to spare it takes a sound object for a bad one.
        if (QUORVEX_CLI_SANITIZED) {
            continue;
        }
        const std::string Out = test::WriteImage(Dir, "out" + std::to_string(Row.Files), {});
        std::vector<std::string> Args{"--check"};
        Args.insert(Args.end(), Paths.begin(), Paths.begin() + Row.Files);
        const Spawned Child = Spawn(Args, {.StandardOutputTo = Out.c_str(),
                                           .DescriptorLimit = Row.Descriptors,
                                           .AddressSpaceLimit = Row.AddressSpace});
        const std::string Errors = test::ReadToEnd(Child.Output);
        const int Status = Wait(Child.Pid);
        ASSERT_TRUE(WIFEXITED(Status)) << "signal " << WTERMSIG(Status) << " " << Row.Files;
        EXPECT_EQ(WEXITSTATUS(Status), 1) << Errors;
        EXPECT_EQ(Errors, Row.Summary);
        const Bytes Told = test::ReadImage(Out);
        std::string Expected;
        for (int I = 0; I < Row.Files; ++I) {
            Expected += Alone[static_cast<std::size_t>(I)];
        }
        EXPECT_EQ(std::string(Told.begin(), Told.end()), Expected) << Row.Files;
    }
}

// Killed at random moments, a batch leaves every image as it was or repaired, and the lines of
// every image it finished.
TEST(CliProcess, KilledAtAnyMomentEveryImageIsOriginalOrRepaired) {
    const Layout Kinds[] = {Layout::Tos4, Layout::StBook, Layout::TwoLane, Layout::FourLane};
    std::vector<Bytes> Wrong, Right;
    for (const Layout Kind : Kinds) {
        Wrong.push_back(test::MakeImage({.Kind = Kind, .WrongSums = 1}));
        Right.push_back(test::MakeImage({.Kind = Kind}));
    }
    std::mt19937 Random(20261216);
    for (int Round = 0; Round < 12; ++Round) {
        const test::TempDir Dir;
        std::vector<std::string> Paths;
        for (std::size_t I = 0; I < 24; ++I) {
            Paths.push_back(
                test::WriteImage(Dir, "rom" + std::to_string(I) + ".img", Wrong[I % 4]));
        }
        const Spawned Child = Spawn(Paths);
        std::this_thread::sleep_for(std::chrono::microseconds(Random() % 40000));
        ::kill(Child.Pid, SIGKILL);
        const std::string Output = test::ReadToEnd(Child.Output);
        Wait(Child.Pid);

        std::size_t Repaired = 0;
        for (std::size_t I = 0; I < Paths.size(); ++I) {
            const Bytes Now = test::ReadImage(Paths[I]);
            const bool IsRepaired = Now == Right[I % 4];
            EXPECT_TRUE(IsRepaired || Now == Wrong[I % 4]) << Paths[I];
            Repaired += IsRepaired ? 1 : 0;
        }
        // At most the image that was being finished when the kill came lacks its lines.
        std::size_t SuccessLines = 0;
        for (std::size_t At = 0;
             (At = Output.find("File successfully updated and saved.\n", At)) != std::string::npos;
             ++At) {
            ++SuccessLines;
        }
        EXPECT_LE(SuccessLines, Repaired);
        EXPECT_GE(SuccessLines + 1, Repaired);
    }
}

struct ShellRun {
    int Status;
    std::string Out;
};

// Runs Command in sh with quorvex-cli as $Q, as a script pipes into it.
ShellRun Shell(const std::string& Command) {
    const std::string Line = "Q='" QUORVEX_CLI_PATH "'; " + Command + " 2>&1";
    FILE* Pipe = ::popen(Line.c_str(), "r");
    std::string Out;
    char Buffer[4096];
    for (std::size_t Count; (Count = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) {
        Out.append(Buffer, Count);
    }
    const int Status = ::pclose(Pipe);
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Out};
}

// Standard input and a FIFO are read to their end for a check; only files are repaired.
TEST(CliProcess, ACheckReadsStandardInputAndPipesToTheirEnd) {
    const test::TempDir Dir;
    const std::string Image =
        test::WriteImage(Dir, "tos.img", test::MakeImage({.Kind = Layout::TwoLane}));
    for (const char* Name : {"-", "/dev/stdin"}) {
        const ShellRun Run = Shell("cat '" + Image + "' | \"$Q\" --check " + Name);
        EXPECT_EQ(Run.Status, 0) << Run.Out;
        EXPECT_NE(
            Run.Out.find(std::string("\nFile name: ") + "stdin" + "\nFile size: 262144 bytes\n"),
            std::string::npos)
            << Run.Out;
        EXPECT_NE(Run.Out.find("\nCRC is already correct.\n"), std::string::npos);
    }
    // --info reads it as --check does.
    const ShellRun Info = Shell("cat '" + Image + "' | \"$Q\" --info -");
    EXPECT_EQ(Info.Status, 0) << Info.Out;
    EXPECT_TRUE(Info.Out.starts_with("\nFile: stdin\nSize: 262144 bytes")) << Info.Out;
    // More than any image is refused by the size check, after a bounded read.
    const ShellRun Endless = Shell("head -c 1000000 /dev/zero | \"$Q\" --check -");
    EXPECT_EQ(Endless.Status, 2);
    // Cut off at the limit, the input has no size of its own to show.
    EXPECT_NE(Endless.Out.find("File size: more than 524288 bytes\n"), std::string::npos)
        << Endless.Out;
    // A name of standard input is no file to repair, whatever the shell opened for it: here
    // an image with a wrong sum, which stays as it is.
    Bytes Wrong = test::MakeImage({.Kind = Layout::TwoLane});
    Wrong[0x100] ^= 0x01;
    const std::string WrongImage = test::WriteImage(Dir, "wrong.img", Wrong);
    for (const std::string& Repair :
         {"cat '" + Image + "' | \"$Q\" /dev/stdin", "\"$Q\" /dev/stdin < '" + WrongImage + "'",
          "\"$Q\" /proc/self/fd/0 < '" + WrongImage + "'",
          "\"$Q\" --set-country fr /dev/fd/0 < '" + WrongImage + "'"}) {
        const ShellRun Run = Shell(Repair);
        EXPECT_EQ(Run.Status, 2) << Repair;
        EXPECT_NE(Run.Out.find("names an open descriptor, as - does"), std::string::npos)
            << Run.Out;
    }
    EXPECT_EQ(test::ReadImage(WrongImage), Wrong);
}

// A FIFO with no other end never holds a run up where no writer is waited for: given as an
// image to describe or repair, a chip, a read-back or a file to swap or write, it is refused at
// once, each run within ten seconds. (--check reads a FIFO as cat does, once a writer comes.)
TEST(CliProcess, AFifoWithNoOtherEndIsAnsweredAtOnce) {
    const test::TempDir Dir;
    const Bytes Right = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string Image = test::WriteImage(Dir, "tos.img", Right);
    const std::vector<Bytes> Chips = SplitChips(Right, 2);
    const std::string Hi = test::WriteImage(Dir, "tos_hi.bin", Chips[0]);
    const std::string Lo = test::WriteImage(Dir, "tos_lo.bin", Chips[1]);
    const std::string In = Dir.File("in.fifo"), Out = Dir.File("out.fifo");
    ASSERT_EQ(::mkfifo(In.c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(Out.c_str(), 0666), 0);
    const struct {
        std::string Args;
        std::string Line;
    } Runs[] = {
        {"--info '" + In + "'", "Not a regular file"},
        {"'" + In + "'", "Not a regular file"},
        {"--set-video PAL '" + In + "'", "Not a regular file"},
        {"--chips '" + In + "' '" + Lo + "'", "Not a regular file"},
        {"--verify '" + Image + "' '" + In + "' '" + Lo + "'", "Not a regular file"},
        {"--swap '" + Image + "' '" + Out + "' --force", "Not a regular file"},
        {"--join '" + Out + "' '" + Hi + "' '" + Lo + "' --force", "Not a regular file"},
        {"--swap '" + In + "' '" + Dir.File("swapped.img") + "'", "Not a regular file"},
    };
    for (const auto& Run : Runs) {
        const auto Started = std::chrono::steady_clock::now();
        const ShellRun Done = Shell("timeout 10 \"$Q\" " + Run.Args);
        EXPECT_EQ(Done.Status, 2) << Run.Args << "\n" << Done.Out;  // timeout's is 124
        EXPECT_NE(Done.Out.find(Run.Line), std::string::npos) << Run.Args << "\n" << Done.Out;
        EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(5));
    }
}

// A pipe's size says nothing of its bytes: swap and join refuse it and write nothing, neither
// a new OUT nor, with --force, over an old one.
TEST(CliProcess, SwapAndJoinOfAPipeWriteNothing) {
    const test::TempDir Dir;
    const std::string Image = test::WriteImage(Dir, "tos.img", test::MakeImage({}));
    const std::string Out = Dir.File("out.img");
    for (const std::string& Force : {std::string(), std::string(" --force")}) {
        if (!Force.empty()) {
            test::WriteBytes(Out, "old");
        }
        for (const std::string& Args :
             std::vector<std::string>{"--swap /dev/stdin '" + Out + "'",
                                      "--join '" + Out + "' /dev/stdin '" + Image + "'",
                                      "--swap /proc/self/status '" + Out + "'"}) {
            const ShellRun Run = Shell("cat '" + Image + "' | \"$Q\" " + Args + Force);
            EXPECT_EQ(Run.Status, 2) << Args << Force;
            EXPECT_NE(Run.Out.find("Not a regular file"), std::string::npos) << Args << Run.Out;
            EXPECT_EQ(std::filesystem::exists(Out), !Force.empty());
            EXPECT_EQ(test::ReadBytes(Out), Force.empty() ? "" : "old");
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

// A writer that takes no lock changes the image between two reads: the chips are the bytes
// that were checked.
TEST(CliProcess, SplitSplitsTheBytesItChecked) {
    const test::TempDir Dir;
    const Bytes Right = test::MakeImage({.Kind = Layout::TwoLane});
    const std::string Image = test::WriteImage(Dir, "tos.img", Right);
    test::FaultySystemCalls Calls;
    int Reads = 0;
    Calls.Fault = [&](const test::SystemCall& Call) {
        if (Call.Name == "pread" && ++Reads == 2) {
            Bytes Other = Right;
            Other[1000] ^= 0xFF;
            test::WriteBytes(Image, Other);  // after the first read
        }
        return 0;
    };
    test::RecordingLog Log;
    EXPECT_EQ(cli::SplitImageFile(Image, {}, {ExistingFile::Keep, false}, Log).Found,
              Verdict::Correct);
    const std::vector<Bytes> Chips = SplitChips(Right, 2);
    EXPECT_EQ(test::ReadImage(Dir.File("tos_hi.bin")), Chips[0]);
    EXPECT_EQ(test::ReadImage(Dir.File("tos_lo.bin")), Chips[1]);
}

// A FIFO at the second chip's name stops a split before the first chip is replaced.
TEST(CliProcess, ASplitThatCannotWriteEveryChipKeepsTheOldSet) {
    const test::TempDir Dir;
    const std::string Image =
        test::WriteImage(Dir, "tos.img", test::MakeImage({.Kind = Layout::TwoLane}));
    test::WriteBytes(Dir.File("tos_hi.bin"), "old hi");
    ASSERT_EQ(::mkfifo(Dir.File("tos_lo.bin").c_str(), 0666), 0);
    const ShellRun Run = Shell("\"$Q\" --split --force '" + Image + "'");
    EXPECT_EQ(Run.Status, 2);
    EXPECT_NE(
        Run.Out.find("Cannot create file \"" + Dir.File("tos_lo.bin") + "\". Not a regular file"),
        std::string::npos)
        << Run.Out;
    EXPECT_EQ(test::ReadBytes(Dir.File("tos_hi.bin")), "old hi");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
}

}  // namespace
}  // namespace quorvex
