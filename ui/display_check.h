// Whether the window program has a display to open its window on.
#pragma once

#include <string_view>

namespace quorvex {

inline constexpr std::string_view NoDisplayMessage =
    "quorvex: no display to show the window on; use quorvex-cli in a terminal.";

// True when an X11 or Wayland display is named, or the toolkit's platform is chosen
// explicitly (which covers the offscreen platform). Null stands for an unset variable.
bool HasDisplay(const char* Display, const char* WaylandDisplay, const char* QtPlatform);

// HasDisplay on the process's environment.
bool HasDisplay();

}  // namespace quorvex
