// Texts of the default error display, the message box that shows an error which leaves a
// command uncaught.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// The error's message with one "." appended when it is not empty and its last character has a
// code greater than that of "." (46); a message ending in ".", "!", ")", a quotation mark, a
// blank or any other character up to code 46 stays unchanged.
std::string MessageBoxText(std::string_view Message);
std::wstring MessageBoxText(std::wstring_view Message);

// The application title, derived from the executable's path: the name without its folder
// ("/" and "\" both separate folders), cut before its first ".", the first character in upper
// case and every later one in lower case (ASCII letters only change), so both "quorvex" and
// "Quorvex.exe" give "Quorvex".
std::string ApplicationTitle(std::string_view ExecutablePath);
std::wstring ApplicationTitle(std::wstring_view ExecutablePath);

}  // namespace quorvex
