// Files that have no name until they are written whole, where the system has them.
#pragma once

#include <string>

namespace quorvex::posix {

// A new file without a name in Folder, open for writing with mode 0666 less the umask: its
// descriptor, or -1 with errno (EOPNOTSUPP, EISDIR or EINVAL where the system or the file
// system has no such files).
int OpenUnnamedFile(const std::string& Folder);

// Gives the unnamed file on Descriptor the name To, unless To is taken (EEXIST): 0 or -1 with
// errno.
int NameUnnamedFile(int Descriptor, const std::string& To);

}  // namespace quorvex::posix
