// Files that the kernel makes up as they are read (/proc, /sys): regular files by their type,
// but with a size that says nothing of what a read gives.
#pragma once

namespace quorvex::posix {

// Whether the open file on Descriptor lies on such a file system.
bool IsPseudoFile(int Descriptor);

}  // namespace quorvex::posix
