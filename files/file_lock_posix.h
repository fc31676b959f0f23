// The locks and modes that keep the program's hands off a file another program holds, for the
// image open and for the files a write replaces alike.
#pragma once

#include <sys/types.h>

namespace quorvex {

// Whether EAGAIN, EWOULDBLOCK or EACCES from a lock means that another program holds one.
bool IsLockClash(int Error);

// Takes an flock and an open-file-description record lock over the whole of Descriptor's file
// without waiting, exclusive when Writing: 0, or the errno of the one that failed.
int LockWholeFile(int Descriptor, bool Writing);

// Whether Mode grants anybody write permission: a file that grants none is neither repaired
// nor replaced, even by root.
bool ModeGrantsWrite(mode_t Mode);

}  // namespace quorvex
