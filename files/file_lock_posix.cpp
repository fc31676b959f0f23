/*
 * Locks and modes that the image open and the replacement of files share. LockWholeFile takes the
 * flock first and then the record lock, neither waiting, and returns the errno of whichever fails;
 * IsLockClash tells whether that errno means that another program holds a lock.
 */
#include "files/file_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "os/record_lock_posix.h"
#include "os/system_posix.h"

namespace quorvex {

bool IsLockClash(int Error) {
    // EACCES counts as well, since a record lock that clashes may report either EACCES or EAGAIN.
    return Error == EWOULDBLOCK || Error == EAGAIN || Error == EACCES;
}

int LockWholeFile(int Descriptor, bool Writing) {
    if (posix::System().FLock(Descriptor, (Writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        return errno;
    }
    struct flock Range {};
    Range.l_type = Writing ? F_WRLCK : F_RDLCK;
    Range.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however it grows
    if (posix::System().RecordLock(Descriptor, posix::RecordLockCommand(), &Range) != 0) {
        return errno;
    }
    return 0;
}

bool ModeGrantsWrite(mode_t Mode) {
    return (Mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace quorvex
