// The window program started as a user or a file manager starts it: its command line, answered
// without a display where it asks for none, and every display that cannot show the window, told
// in one line that names the command-line tool with status 1, instead of a hang or the toolkit's
// abort.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_output.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"
#include "ui/qt/display_check.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct WindowRun {
    bool Ended = false;  // by itself, before the test's patience ran out
    int Status = -1;
    std::string Out;
    std::string Err;
};

struct WindowStart {
    WindowStart(std::vector<std::string> Variables, std::vector<std::string> Args = {})
        : Environment(std::move(Variables)), Arguments(std::move(Args)) {}
    std::vector<std::string> Environment;  // the only variables it sees
    std::vector<std::string> Arguments;
    fs::path Folder = fs::current_path();
    std::chrono::milliseconds Patience = 30s;
    // Asked while it runs with its process id; true ends the wait (and the program) early.
    std::function<bool(pid_t)> Done = [](pid_t) { return false; };
};

pid_t Launch(const WindowStart& Start, int Out, int Err) {
    std::vector<std::string> Environment = Start.Environment;
    std::vector<std::string> Arguments = Start.Arguments;
    const pid_t Child = ::fork();
    if (Child != 0) {
        return Child;
    }
    ::dup2(Out, STDOUT_FILENO);
    ::dup2(Err, STDERR_FILENO);
    if (::chdir(Start.Folder.c_str()) != 0) {
        ::_exit(126);
    }
    std::vector<char*> Env;
    for (std::string& Entry : Environment) {
        Env.push_back(Entry.data());
    }
    Env.push_back(nullptr);
    std::vector<char*> Argv{const_cast<char*>(QUORVEX_PATH)};
    for (std::string& Argument : Arguments) {
        Argv.push_back(Argument.data());
    }
    Argv.push_back(nullptr);
    ::execve(QUORVEX_PATH, Argv.data(), Env.data());
    ::_exit(127);
}

// Runs the window program until it ends, Start.Done says so, or the patience is over; then it
// is killed.
WindowRun StartWindow(const WindowStart& Start) {
    int Out[2];
    int Err[2];
    if (::pipe2(Out, O_CLOEXEC) != 0 || ::pipe2(Err, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t Child = Launch(Start, Out[1], Err[1]);
    ::close(Out[1]);
    ::close(Err[1]);
    WindowRun Run;
    const auto Deadline = std::chrono::steady_clock::now() + Start.Patience;
    while (std::chrono::steady_clock::now() < Deadline && !Start.Done(Child)) {
        if (::waitpid(Child, &Run.Status, WNOHANG) == Child) {
            Run.Ended = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (!Run.Ended) {
        ::kill(Child, SIGKILL);
        ::waitpid(Child, nullptr, 0);
    }
    // What it wrote fits into the pipes: a line, or the help.
    Run.Out = test::ReadToEnd(Out[0]);
    Run.Err = test::ReadToEnd(Err[0]);
    return Run;
}

void ExpectNoDisplayLine(const WindowRun& Run, const std::string& Case) {
    ASSERT_TRUE(Run.Ended) << Case << ": still running";
    ASSERT_TRUE(WIFEXITED(Run.Status)) << Case << ": signal " << WTERMSIG(Run.Status);
    EXPECT_EQ(WEXITSTATUS(Run.Status), 1) << Case;
    EXPECT_EQ(Run.Err, std::string(NoDisplayMessage) + "\n") << Case;
}

// An X display number with no server behind it.
int UnusedDisplayNumber(int From) {
    int Number = From;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(Number)) ||
           fs::exists("/tmp/.X" + std::to_string(Number) + "-lock")) {
        ++Number;
    }
    return Number;
}

// A socket that takes connections into its queue and never reads them, as a stopped server's.
class SilentSocket {
  public:
    // Path as given; with a leading NUL, a name in Linux's abstract namespace.
    explicit SilentSocket(const std::string& Path) {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        std::memcpy(Address.sun_path, Path.data(), Path.size());
        Socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Path.size());
        Listening_ = ::bind(Socket_, reinterpret_cast<const sockaddr*>(&Address), Length) == 0 &&
                     ::listen(Socket_, 8) == 0;
    }
    ~SilentSocket() { ::close(Socket_); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    bool Listening() const { return Listening_; }

  private:
    int Socket_ = -1;
    bool Listening_ = false;
};

TEST(StartUp, NoDisplayThatAnswersIsToldInOneLine) {
    const std::string Display = "DISPLAY=:" + std::to_string(UnusedDisplayNumber(87));
    const std::string Runtime = "XDG_RUNTIME_DIR=" + fs::temp_directory_path().string();
    const std::vector<std::vector<std::string>> Environments{
        {},
        {Display},
        {"WAYLAND_DISPLAY=no-such-wayland-socket", Runtime},
        {"QT_QPA_PLATFORM=xcb"},
        {Display, "QT_QPA_PLATFORM=xcb"},
    };
    for (const std::vector<std::string>& Environment : Environments) {
        ExpectNoDisplayLine(StartWindow(WindowStart(Environment)),
                            Environment.empty() ? "(none)" : Environment.back());
    }
}

// Such a display blocked the toolkit for good; now it is given up on after a few seconds.
TEST(StartUp, DisplayThatAcceptsAndNeverAnswersIsGivenUpOn) {
    const test::TempDir Runtime;
    // High numbers, which the servers of a test run do not take.
    const int X11Number = UnusedDisplayNumber(4000 + ::getpid() % 1000);
    const SilentSocket X11(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(X11Number));
    const SilentSocket Wayland(Runtime.File("wayland-silent"));
    ASSERT_TRUE(X11.Listening());
    ASSERT_TRUE(Wayland.Listening());
    const std::vector<std::vector<std::string>> Environments{
        {"DISPLAY=:" + std::to_string(X11Number)},
        {"WAYLAND_DISPLAY=wayland-silent", "XDG_RUNTIME_DIR=" + Runtime.Path().string()},
    };
    for (const std::vector<std::string>& Environment : Environments) {
        const auto Started = std::chrono::steady_clock::now();
        WindowStart Start(Environment);
        Start.Patience = 20s;
        ExpectNoDisplayLine(StartWindow(Start), Environment.front());
        EXPECT_LT(std::chrono::steady_clock::now() - Started, 10s) << Environment.front();
    }
}

// The toolkit aborted when the platform it was told to use could not start.
TEST(StartUp, PlatformThatCannotStartIsFoundBeforeTheToolkitAborts) {
    for (const char* Platform : {"bogus", "eglfs", "linuxfb:fb=/dev/no-such-framebuffer"}) {
        ExpectNoDisplayLine(StartWindow(WindowStart({std::string("QT_QPA_PLATFORM=") + Platform})),
                            Platform);
    }
}

TEST(StartUp, HelpVersionAndAWrongOptionNeedNoDisplay) {
    const WindowRun Help = StartWindow(WindowStart({}, {"--help"}));
    ASSERT_TRUE(Help.Ended && WIFEXITED(Help.Status));
    EXPECT_EQ(WEXITSTATUS(Help.Status), 0);
    EXPECT_TRUE(Help.Out.starts_with("Usage: quorvex [IMAGE...]\n")) << Help.Out;
    EXPECT_EQ(Help.Err, "");

    const WindowRun Version = StartWindow(WindowStart({}, {"--version"}));
    ASSERT_TRUE(Version.Ended && WIFEXITED(Version.Status));
    EXPECT_EQ(WEXITSTATUS(Version.Status), 0);
    EXPECT_EQ(Version.Out, "quorvex " QUORVEX_PROJECT_VERSION "\n");

    const WindowRun Wrong = StartWindow(WindowStart({}, {"tos.img", "--frobnicate"}));
    ASSERT_TRUE(Wrong.Ended && WIFEXITED(Wrong.Status));
    EXPECT_EQ(WEXITSTATUS(Wrong.Status), 2);
    EXPECT_EQ(Wrong.Out, "");
    EXPECT_EQ(Wrong.Err, "quorvex: unknown option '--frobnicate'\nTry 'quorvex --help'\n");
}

TEST(StartUp, HelpThatCannotBeWrittenFails) {
    const int Full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(Full, 0);
    int Err[2];
    ASSERT_EQ(::pipe2(Err, O_CLOEXEC), 0);
    const pid_t Child = Launch(WindowStart({}, {"--help"}), Full, Err[1]);
    ::close(Full);
    ::close(Err[1]);
    const std::string Message = test::ReadToEnd(Err[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 2);
    EXPECT_EQ(Message, "quorvex: cannot write to standard output\n");
}

// As a file manager's "Open with" starts it: each file is checked as if chosen in the dialog, in
// the order given, so both images are repaired and the last one's folder is the current
// directory. The names are relative to where the program starts, although the first check
// moves the current directory.
TEST(StartUp, ImagesOnTheCommandLineAreCheckedInOrder) {
    const test::TempDir Work;
    fs::create_directories(Work.Path() / "first");
    fs::create_directories(Work.Path() / "second");
    const test::Bytes Wrong = test::MakeImage({.Kind = test::Layout::TwoLane, .WrongSums = 3});
    const test::Bytes Right = test::MakeImage({.Kind = test::Layout::TwoLane});
    const std::string RightText(Right.begin(), Right.end());
    test::WriteBytes(Work.Path() / "first" / "tos.img", Wrong);
    test::WriteBytes(Work.Path() / "second" / "tos.img", Wrong);
    const auto BothChecked = [&](pid_t Window) {
        std::error_code Unreadable;
        const fs::path Current =
            fs::read_symlink("/proc/" + std::to_string(Window) + "/cwd", Unreadable);
        return Current == Work.Path() / "second" &&
               test::ReadBytes(Work.Path() / "first" / "tos.img") == RightText &&
               test::ReadBytes(Work.Path() / "second" / "tos.img") == RightText;
    };
    WindowStart Start({"QT_QPA_PLATFORM=offscreen"}, {"first/tos.img", "second/tos.img"});
    Start.Folder = Work.Path();
    Start.Done = BothChecked;
    const WindowRun Run = StartWindow(Start);
    EXPECT_FALSE(Run.Ended) << "ended with " << Run.Status << ": " << Run.Err;
    EXPECT_EQ(test::ReadBytes(Work.Path() / "first" / "tos.img"), RightText);
    EXPECT_EQ(test::ReadBytes(Work.Path() / "second" / "tos.img"), RightText);
}

}  // namespace
}  // namespace quorvex
