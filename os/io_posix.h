// What the POSIX modules share: the system's text for an error and descriptors that stay clear
// of the standard ones. Knows nothing of the rest of the program, so that every part of it can
// build on it. The system calls themselves are in system_posix.h.
#pragma once

#include <string>

namespace quorvex::posix {

// strerror's text for ErrorNumber, untrimmed.
std::string SystemText(int ErrorNumber);

// A descriptor that an open returned, moved above 2 (close-on-exec) when it landed on a standard
// descriptor that was closed, so that no output meant for the terminal can reach the file.
// Negative values pass through with errno kept.
int AboveStandardDescriptors(int Descriptor);

}  // namespace quorvex::posix
