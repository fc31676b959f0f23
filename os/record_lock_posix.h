// The record lock that a file's repair holds beside its flock, so that programs that lock with
// fcntl(2) see it too.
#pragma once

namespace quorvex::posix {

// The fcntl(2) command that sets a record lock without waiting: on Linux one that belongs to
// the open file (F_OFD_SETLK), which closing another descriptor of the file does not drop
// (record_lock_linux.cpp); elsewhere the process's own (F_SETLK, record_lock_posix.cpp).
int RecordLockCommand();

}  // namespace quorvex::posix
