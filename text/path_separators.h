// Where a path's folder part ends, written once: Windows takes the backslash, the slash and the
// colon of a drive ("C:tos.img"); POSIX systems only the slash.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvex {

inline constexpr std::string_view WindowsSeparators = "\\/:";
inline constexpr std::string_view PosixSeparators = "/";

// What follows the last of Separators in Path: the file's name without its folder.
constexpr std::string_view FileNamePart(std::string_view Path, std::string_view Separators) {
    const std::size_t Last = Path.find_last_of(Separators);
    return Last == std::string_view::npos ? Path : Path.substr(Last + 1);
}

}  // namespace quorvex
