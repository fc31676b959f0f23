// log.txt on POSIX file systems: where it goes. The file itself is written by WriteNewFile
// (files/new_file.h).
#include "os/current_folder_posix.h"
#include "ui/model/files/log_file.h"

namespace quorvex {

char DirectorySeparator() {
    return '/';
}

std::string CurrentDirectory() {
    return posix::CurrentFolder();
}

}  // namespace quorvex
