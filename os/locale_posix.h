// The character-type locale that the environment names, and text in its character set. Each
// call reads the environment afresh, so that a change of LC_ALL, LC_CTYPE or LANG counts from
// the next call on; a named locale that is not installed counts as "C".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::posix {

// The name of the locale's character set as the system spells it ("UTF-8", "ANSI_X3.4-1968").
std::string EnvironmentCodeset();

// Utf8 (well-formed UTF-8) in the locale's character set: a character that the set lacks is
// transliterated where the locale knows how, and Replacement stands for each that remains.
// Nothing when the system has no conversion into the set.
std::optional<std::string> EncodeInEnvironmentLocale(std::string_view Utf8,
                                                     std::string_view Replacement);

}  // namespace quorvex::posix
