// What the POSIX file modules share: the system's text for an error and one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quorvex::posix {

// strerror's text for ErrorNumber, untrimmed.
std::string SystemText(int ErrorNumber);

// One write to Descriptor, repeated when a signal interrupts it; returns how many bytes it
// took and throws StreamWriteError with the system's text when it fails.
std::size_t WriteSome(int Descriptor, std::span<const std::uint8_t> Bytes);

}  // namespace quorvex::posix
