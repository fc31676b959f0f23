/*
 * Decides whether a window can be shown, going by a named X11 or Wayland display or an explicit
 * toolkit platform.
 */
#include "ui/display_check.h"

#include <cstdlib>

namespace quorvex {

namespace {

bool IsSet(const char* Value) {
    // A variable set but empty counts as unset.
    return Value != nullptr && *Value != '\0';
}

}  // namespace

bool HasDisplay(const char* Display, const char* WaylandDisplay, const char* QtPlatform) {
    return IsSet(Display) || IsSet(WaylandDisplay) || IsSet(QtPlatform);
}

bool HasDisplay() {
    return HasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                      std::getenv("QT_QPA_PLATFORM"));
}

}  // namespace quorvex
