// Files that the kernel makes up as they are read (/proc, /sys): regular files by their type,
// but with a size that says nothing of what a read gives.
#pragma once

namespace quorvex::posix {

// Whether the open file on Descriptor lies on such a file system.
bool IsPseudoFile(int Descriptor);

// Whether what Path leads to (links followed) lies on one: a folder such as /proc/self/fd.
bool IsOnPseudoFileSystem(const char* Path);

}  // namespace quorvex::posix
