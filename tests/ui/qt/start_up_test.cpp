// The window program started where no display answers: one line that names the command-line
// tool, and status 1, instead of the toolkit's abort.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_output.h"
#include "ui/qt/display_check.h"

namespace quorvex {
namespace {

struct WindowRun {
    int Status;
    std::string Err;
};

// Runs the window program with only Environment set.
WindowRun StartWindow(std::vector<std::string> Environment) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return {-1, {}};
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::dup2(Pipe[1], STDERR_FILENO);
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        std::vector<char*> Env;
        for (std::string& Entry : Environment) {
            Env.push_back(Entry.data());
        }
        Env.push_back(nullptr);
        char* Argv[] = {const_cast<char*>(QUORVEX_PATH), nullptr};
        ::execve(QUORVEX_PATH, Argv, Env.data());
        ::_exit(127);
    }
    ::close(Pipe[1]);
    std::string Err = test::ReadToEnd(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return {Status, Err};
}

// An X display number with no server behind it.
std::string UnusedDisplay() {
    int Number = 87;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(Number))) {
        ++Number;
    }
    return ":" + std::to_string(Number);
}

TEST(StartUp, NoDisplayThatAnswersIsToldInOneLine) {
    const std::string Display = "DISPLAY=" + UnusedDisplay();
    const std::string Runtime =
        "XDG_RUNTIME_DIR=" + std::filesystem::temp_directory_path().string();
    const std::vector<std::vector<std::string>> Environments{
        {},
        {Display},
        {"WAYLAND_DISPLAY=no-such-wayland-socket", Runtime},
        {"QT_QPA_PLATFORM=xcb"},
        {Display, "QT_QPA_PLATFORM=xcb"},
    };
    for (const std::vector<std::string>& Environment : Environments) {
        const WindowRun Result = StartWindow(Environment);
        ASSERT_TRUE(WIFEXITED(Result.Status)) << "signal " << WTERMSIG(Result.Status);
        EXPECT_EQ(WEXITSTATUS(Result.Status), 1);
        EXPECT_EQ(Result.Err, std::string(NoDisplayMessage) + "\n");
    }
}

}  // namespace
}  // namespace quorvex
