// Where a path's folder part ends, written once: Windows takes the backslash, the slash and the
// colon of a drive ("C:tos.img"); POSIX systems only the slash.
#pragma once

#include <string_view>

namespace quorvex {

inline constexpr std::string_view WindowsSeparators = "\\/:";
inline constexpr std::string_view PosixSeparators = "/";

}  // namespace quorvex
