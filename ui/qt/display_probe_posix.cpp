// Display servers on POSIX systems: X11 through its own client library, which knows every form
// of DISPLAY and the server's authorisation; Wayland by connecting to its socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "ui/qt/display_check.h"

namespace quorvex {

namespace {

class PosixDisplayProbe : public DisplayProbe {
  public:
    bool CanConnectX11(const std::string& Display) const override {
        // xcb_connect is given no screen pointer and hands back a connection object even when it
        // fails, so its error state is read and it is disconnected either way.
        xcb_connection_t* Connection = xcb_connect(Display.c_str(), nullptr);
        const bool Connected = xcb_connection_has_error(Connection) == 0;
        xcb_disconnect(Connection);
        return Connected;
    }

    bool CanConnectWayland(const std::string& WaylandDisplay) const override {
        std::string Path = WaylandDisplay;
        // A name without a leading slash is a socket in XDG_RUNTIME_DIR, e.g. wayland-0 with
        // /run/user/1000 gives /run/user/1000/wayland-0; with that variable unset or empty there
        // is nothing to connect to.
        if (!Path.starts_with('/')) {
            const char* RuntimeDir = std::getenv("XDG_RUNTIME_DIR");
            if (RuntimeDir == nullptr || *RuntimeDir == '\0') {
                return false;
            }
            Path = std::string(RuntimeDir) + "/" + Path;
        }
        sockaddr_un Address{};
        // The path and its terminating null byte must both fit in sun_path, hence the test with
        // >=.
        if (Path.size() >= sizeof Address.sun_path) {
            return false;
        }
        Address.sun_family = AF_UNIX;
        std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
        // SOCK_CLOEXEC keeps the socket from being inherited by a program executed from this
        // process.
        const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Socket < 0) {
            return false;
        }
        const bool Connected =
            ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
        ::close(Socket);
        return Connected;
    }
};

}  // namespace

const DisplayProbe& SystemDisplayProbe() {
    static const PosixDisplayProbe Probe;
    return Probe;
}

}  // namespace quorvex
