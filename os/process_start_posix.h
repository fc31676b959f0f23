// What a program does first on POSIX systems, before it opens anything.
#pragma once

namespace quorvex::posix {

// Reopens each closed standard descriptor (0, 1, 2) on /dev/null, read-only, so that no file
// the program opens later takes its place and receives what is written to the terminal, while
// a write to a closed output still fails with EBADF (Bad file descriptor); and ignores
// SIGXFSZ and SIGPIPE, so that a write past the file-size limit, or into a pipe whose reader
// has gone, fails with its error instead of killing the process. Returns false when a closed
// descriptor could not be reopened.
bool PrepareProcessStart();

}  // namespace quorvex::posix
