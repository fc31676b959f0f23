#include "os/display_server_posix.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvex::posix {

namespace {

// The socket's path: a name in the runtime folder, or a path of its own.
std::string WaylandSocketPath(const std::string& WaylandDisplay) {
    if (WaylandDisplay.starts_with('/')) {
        return WaylandDisplay;
    }
    const char* RuntimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (RuntimeDir == nullptr || *RuntimeDir == '\0') {
        return {};
    }
    return std::string(RuntimeDir) + "/" + WaylandDisplay;
}

// The compositor is asked for a callback (wl_display.sync, object 1, request 0, new object 2),
// in the host's byte order as the protocol wants it; any reply is an answer.
bool WaylandAnswersOn(int Socket) {
    constexpr std::uint32_t MessageSize = 12;
    const std::array<std::uint32_t, 3> Sync{1, MessageSize << 16, 2};
    if (::send(Socket, Sync.data(), MessageSize, MSG_NOSIGNAL) != MessageSize) {
        return false;
    }
    char Reply = 0;
    ssize_t Count = 0;
    while ((Count = ::recv(Socket, &Reply, 1, 0)) < 0 && errno == EINTR) {
    }
    return Count == 1;
}

}  // namespace

bool X11ServerAnswers(const std::string& Display) {
    xcb_connection_t* Connection = xcb_connect(Display.c_str(), nullptr);
    const bool Connected = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    return Connected;
}

bool WaylandCompositorAnswers(const std::string& WaylandDisplay) {
    const std::string Path = WaylandSocketPath(WaylandDisplay);
    sockaddr_un Address{};
    if (Path.empty() || Path.size() >= sizeof Address.sun_path) {
        return false;
    }
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0) {
        return false;
    }
    const bool Answered =
        ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 &&
        WaylandAnswersOn(Socket);
    ::close(Socket);
    return Answered;
}

}  // namespace quorvex::posix
