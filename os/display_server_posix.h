// Display servers on POSIX systems, asked whether they answer: X11 through its own client
// library, which knows every form of DISPLAY and the server's authorisation; Wayland by its
// socket and one round trip. Each question blocks for as long as the server stays silent, so
// a caller that cannot wait for good asks it in a child (os/child_answer_posix.h).
#pragma once

#include <string>

namespace quorvex::posix {

// Whether the X server named by Display (as in DISPLAY) accepts a connection.
bool X11ServerAnswers(const std::string& Display);

// Whether the compositor of WaylandDisplay (as in WAYLAND_DISPLAY: a socket name in
// XDG_RUNTIME_DIR, or a path) answers a round trip.
bool WaylandCompositorAnswers(const std::string& WaylandDisplay);

}  // namespace quorvex::posix
