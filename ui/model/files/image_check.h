// The command of "Check and fix CRC" once images are chosen, whichever way they were (the
// dialog, a drop, the command line): the same for every window.
#pragma once

#include <string>
#include <vector>

#include "engine/base/log_sink.h"

namespace quorvex {

// Checks and repairs each of FileNames in order, its errors as log lines ("Error: ..."). The
// names are the engine's (the system's bytes on POSIX, UTF-8 on Windows); each is made a full
// path from the current directory before the first check moves it, and the folder of each
// image becomes the current directory before its check, so that log.txt lands beside the last
// image checked. Returns the full paths, in the order checked.
std::vector<std::string> CheckChosenImages(const std::vector<std::string>& FileNames, LogSink& Log);

}  // namespace quorvex
