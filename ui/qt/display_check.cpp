/*
 * Decides, before the toolkit starts, which platform it should use, by asking display servers
 * through a DisplayProbe whether they accept a connection. ChooseQtPlatform honours
 * QT_QPA_PLATFORM entry by entry through CanStart, and only when that variable is unset or empty
 * does it look at DISPLAY and WAYLAND_DISPLAY, which CurrentDisplayEnvironment reads from the
 * process.
 */
#include "ui/qt/display_check.h"

#include <cstdlib>

namespace quorvex {

namespace {

bool IsSet(const char* Value) {
    return Value != nullptr && *Value != '\0';
}

// One entry of a platform list ("name:option=value;other"): whether it can start.
bool CanStart(std::string_view Entry, const DisplayEnvironment& Environment,
              const DisplayProbe& Probe) {
    const std::string_view Name = Entry.substr(0, Entry.find(':'));
    if (Name == "xcb") {
        return IsSet(Environment.Display) && Probe.CanConnectX11(Environment.Display);
    }
    // An explicit wayland entry with WAYLAND_DISPLAY unset is tried on wayland-0; the automatic
    // choice below does not try Wayland at all then.
    if (Name.starts_with("wayland")) {
        return Probe.CanConnectWayland(
            IsSet(Environment.WaylandDisplay) ? Environment.WaylandDisplay : "wayland-0");
    }
    // offscreen, minimal, vnc, eglfs and the like draw without a display server.
    return !Name.empty();
}

}  // namespace

std::optional<std::string> ChooseQtPlatform(const DisplayEnvironment& Environment,
                                            const DisplayProbe& Probe) {
    if (IsSet(Environment.QtPlatform)) {
        std::string_view Entries = Environment.QtPlatform;
        while (!Entries.empty()) {
            const std::size_t End = Entries.find(';');
            if (CanStart(Entries.substr(0, End), Environment, Probe)) {
                // The whole variable is returned, not the entry that answered: for "wayland;xcb"
                // with only X11 answering, the toolkit still gets "wayland;xcb" and tries the
                // entries in its own order.
                return std::string(Environment.QtPlatform);
            }
            Entries = End == std::string_view::npos ? "" : Entries.substr(End + 1);
        }
        return std::nullopt;
    }
    const bool X11 = IsSet(Environment.Display) && Probe.CanConnectX11(Environment.Display);
    const bool Wayland =
        IsSet(Environment.WaylandDisplay) && Probe.CanConnectWayland(Environment.WaylandDisplay);
    if (X11 && Wayland) {
        return std::string();
    }
    if (X11 || Wayland) {
        return std::string(X11 ? "xcb" : "wayland");
    }
    return std::nullopt;
}

DisplayEnvironment CurrentDisplayEnvironment() {
    return {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")};
}

}  // namespace quorvex
