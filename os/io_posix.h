// What the POSIX modules share: the system's text for an error, writes that survive signals, a
// rename that refuses to replace, and descriptors that stay clear of the standard ones. Knows
// nothing of the rest of the program, so that every part of it can build on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace quorvex::posix {

// The reason given when another program's lock keeps a file from being opened.
inline constexpr const char* InUseText = "The file is in use by another program";

// strerror's text for ErrorNumber, untrimmed.
std::string SystemText(int ErrorNumber);

// One write to Descriptor, repeated when a signal interrupts it: how many bytes it took, or -1
// with errno set.
ssize_t WriteSome(int Descriptor, std::span<const std::uint8_t> Bytes);

// The same at Offset, leaving the file position alone.
ssize_t WriteSomeAt(int Descriptor, std::int64_t Offset, std::span<const std::uint8_t> Bytes);

// Renames From to To unless something has the name To, in one step of the system's, so that a
// file that appears there meanwhile is not replaced either: 0, or the errno of the failure
// (EEXIST when To is taken). Supplied once per system (rename_*.cpp).
int RenameNoReplace(const std::string& From, const std::string& To);

// The same through a second link, which the system refuses for a taken name just as well, and
// the removal of From's name: for systems or file systems without a rename that refuses.
int RenameByLink(const std::string& From, const std::string& To);

// A descriptor that an open returned, moved above 2 (close-on-exec) when it landed on a standard
// descriptor that was closed, so that no output meant for the terminal can reach the file.
// Negative values pass through with errno kept.
int AboveStandardDescriptors(int Descriptor);

}  // namespace quorvex::posix
