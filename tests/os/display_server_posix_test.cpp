// Display servers asked whether they answer: a compositor that replies, one that stays silent,
// and displays with nobody behind them.
#include "os/display_server_posix.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "os/child_answer_posix.h"

namespace quorvex::posix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A listening socket at a fresh path in the temporary folder, which reads nothing by itself.
class ListeningSocket {
  public:
    ListeningSocket()
        : Folder_(fs::temp_directory_path() / ("quorvex-display-" + std::to_string(::getpid()))) {
        fs::create_directories(Folder_);
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        const std::string Path = this->Path();
        std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
        Socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Listening_ =
            ::bind(Socket_, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 &&
            ::listen(Socket_, 8) == 0;
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    ~ListeningSocket() {
        ::close(Socket_);
        std::error_code Ignored;
        fs::remove_all(Folder_, Ignored);
    }

    bool Listening() const { return Listening_; }
    fs::path Folder() const { return Folder_; }
    std::string Path() const { return (Folder_ / "wayland-test").string(); }

    // Takes one connection, reads the client's request and sends one byte back.
    void AnswerOnce() const {
        const int Client = ::accept(Socket_, nullptr, nullptr);
        std::array<std::uint32_t, 3> Request{};
        if (Client >= 0 && ::recv(Client, Request.data(), sizeof Request, MSG_WAITALL) > 0) {
            const char Reply = 0;
            (void)!::send(Client, &Reply, 1, MSG_NOSIGNAL);
        }
        ::close(Client);
    }

  private:
    fs::path Folder_;
    int Socket_ = -1;
    bool Listening_ = false;
};

TEST(WaylandCompositorAnswers, AnsweringCompositorByPathAndByNameInTheRuntimeFolder) {
    const ListeningSocket Compositor;
    ASSERT_TRUE(Compositor.Listening());
    {
        std::thread Server([&Compositor] { Compositor.AnswerOnce(); });
        EXPECT_TRUE(WaylandCompositorAnswers(Compositor.Path()));
        Server.join();
    }
    ::setenv("XDG_RUNTIME_DIR", Compositor.Folder().c_str(), 1);
    std::thread Server([&Compositor] { Compositor.AnswerOnce(); });
    EXPECT_TRUE(WaylandCompositorAnswers("wayland-test"));
    Server.join();
    EXPECT_FALSE(WaylandCompositorAnswers("wayland-none"));
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder a bare name names no socket.
    EXPECT_FALSE(WaylandCompositorAnswers("wayland-test"));
    EXPECT_FALSE(WaylandCompositorAnswers("/" + std::string(200, 'x')));
}

// A compositor that takes the connection and never replies blocks the question, which its
// time limit then ends.
TEST(WaylandCompositorAnswers, SilentCompositorCostsTheTimeLimitInAChild) {
    const ListeningSocket Silent;
    ASSERT_TRUE(Silent.Listening());
    const std::string Path = Silent.Path();
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(AnswersInChild([&Path] { return WaylandCompositorAnswers(Path); }, 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 3s);
}

TEST(X11ServerAnswers, NoServerBehindTheDisplay) {
    int Number = 87;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(Number))) {
        ++Number;
    }
    EXPECT_FALSE(X11ServerAnswers(":" + std::to_string(Number)));
    EXPECT_FALSE(X11ServerAnswers("not a display"));
}

}  // namespace
}  // namespace quorvex::posix
