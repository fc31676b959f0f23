#include "os/child_answer_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace quorvex::posix {

namespace {

// In the child: the question's messages go nowhere, the answer into the pipe.
[[noreturn]] void AnswerAndExit(const std::function<bool()>& Question, int Answers) {
    const int Nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Nothing >= 0) {
        ::dup2(Nothing, STDOUT_FILENO);
        ::dup2(Nothing, STDERR_FILENO);
    }
    const char Answer = Question() ? 'y' : 'n';
    while (::write(Answers, &Answer, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

// Whether the child's answer is 'y', waiting for it until Deadline at most.
bool ReadAnswer(int Answers, std::chrono::steady_clock::time_point Deadline) {
    pollfd Wait{Answers, POLLIN, 0};
    for (;;) {
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        const int Ready = ::poll(&Wait, 1, static_cast<int>(std::max<long long>(Left.count(), 0)));
        if (Ready > 0) {
            break;
        }
        if (Ready == 0 || errno != EINTR) {
            return false;
        }
    }
    char Answer = 'n';
    ssize_t Count = 0;
    while ((Count = ::read(Answers, &Answer, 1)) < 0 && errno == EINTR) {
    }
    return Count == 1 && Answer == 'y';
}

}  // namespace

bool AnswersInChild(const std::function<bool()>& Question, std::chrono::milliseconds Limit) {
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        AnswerAndExit(Question, Pipe[1]);
    }
    ::close(Pipe[1]);
    const bool Answered = Child > 0 && ReadAnswer(Pipe[0], Deadline);
    ::close(Pipe[0]);
    if (Child > 0) {
        // A child that has answered is ending anyway; one that has not never will.
        ::kill(Child, SIGKILL);
        while (::waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return Answered;
}

}  // namespace quorvex::posix
