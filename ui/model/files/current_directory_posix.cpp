// The current directory on POSIX systems.
#include "ui/model/files/current_directory.h"

#include "os/current_folder_posix.h"

namespace quorvex {

std::string CurrentDirectory() {
    return posix::CurrentFolder();
}

bool EnterDirectory(const std::string& Folder) {
    return posix::EnterFolder(Folder);
}

char DirectorySeparator() {
    return '/';
}

}  // namespace quorvex
