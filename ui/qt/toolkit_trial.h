// Whether the toolkit can start on the platform it was given, found out before the program
// starts it for real: a platform plugin that is missing or cannot start (no such plugin, no DRM
// device for eglfs, no framebuffer for linuxfb) makes the toolkit abort the process.
#pragma once

namespace quorvex {

// Starts the toolkit once in a child process, as the window would with this environment, and
// asks for a screen to show a window on; within the display's time limit.
bool ToolkitStarts();

}  // namespace quorvex
