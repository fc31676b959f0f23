// The active ANSI code page, asked afresh at each call, and text in it by the system's own
// conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::win32 {

// The identifier of the active ANSI code page (65001 for UTF-8).
unsigned ActiveAnsiCodePage();

// Text in the active ANSI code page. The system maps a character that the code page lacks to
// its best fit, and failing that to the code page's default character. Nothing when Text is
// longer than the system's conversion takes at once.
std::optional<std::string> EncodeInAnsiCodePage(std::u16string_view Text);

}  // namespace quorvex::win32
