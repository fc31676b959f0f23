#include "os/current_folder_posix.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::posix {

namespace {

// The directory of a process whose current directory was removed is still known to the
// kernel; its former path names the place in the error that follows.
std::string RemovedDirectoryPath() {
    std::vector<char> Buffer(4096);
    const ssize_t Length = ::readlink("/proc/self/cwd", Buffer.data(), Buffer.size());
    if (Length <= 0 || static_cast<std::size_t>(Length) >= Buffer.size()) {
        return ".";
    }
    std::string Path(Buffer.data(), static_cast<std::size_t>(Length));
    constexpr std::string_view DeletedMark = " (deleted)";
    if (Path.ends_with(DeletedMark)) {
        Path.resize(Path.size() - DeletedMark.size());
    }
    return Path;
}

}  // namespace

std::string CurrentFolder() {
    std::vector<char> Buffer(256);
    while (::getcwd(Buffer.data(), Buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return RemovedDirectoryPath();
        }
        Buffer.resize(Buffer.size() * 2);
    }
    return Buffer.data();
}

bool EnterFolder(const std::string& Path) {
    return ::chdir(Path.c_str()) == 0;
}

}  // namespace quorvex::posix
