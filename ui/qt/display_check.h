// Whether the window program has a display to open its window on, found out before the toolkit
// starts: a toolkit that cannot connect aborts the process instead of returning.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

inline constexpr std::string_view NoDisplayMessage =
    "quorvex: no display to show the window on; use quorvex-cli in a terminal.";

// How long a display server, or the toolkit on its platform, may take to answer: long enough
// for a display across a slow network, short enough for a person waiting for a window.
inline constexpr std::chrono::milliseconds DisplayTimeLimit{3000};

// Asks display servers whether they accept a connection.
class DisplayProbe {
  public:
    virtual ~DisplayProbe() = default;
    // Display as in DISPLAY.
    virtual bool CanConnectX11(const std::string& Display) const = 0;
    // WaylandDisplay as in WAYLAND_DISPLAY: a socket name in the runtime folder, or a path.
    virtual bool CanConnectWayland(const std::string& WaylandDisplay) const = 0;
};

// The environment's say; null stands for an unset variable.
struct DisplayEnvironment {
    const char* Display = nullptr;         // DISPLAY
    const char* WaylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* QtPlatform = nullptr;      // QT_QPA_PLATFORM
};

// The platform for the toolkit: an explicit choice when one of its entries can work (a
// platform that needs no display server always can), otherwise the one display server that
// answers, or "" when both do and the toolkit may choose. Nothing when no display can be had.
std::optional<std::string> ChooseQtPlatform(const DisplayEnvironment& Environment,
                                            const DisplayProbe& Probe);

// This process's display environment, and the probe of this system (display_probe.cpp).
DisplayEnvironment CurrentDisplayEnvironment();
const DisplayProbe& SystemDisplayProbe();

}  // namespace quorvex
