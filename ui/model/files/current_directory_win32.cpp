// The current directory on Windows.
#include "ui/model/files/current_directory.h"

#include "os/current_folder_win32.h"

namespace quorvex {

std::string CurrentDirectory() {
    return win32::CurrentFolder();
}

bool EnterDirectory(const std::string& Folder) {
    return win32::EnterFolder(Folder);
}

char DirectorySeparator() {
    return '\\';
}

}  // namespace quorvex
