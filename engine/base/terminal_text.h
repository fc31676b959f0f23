// Text on its way to a terminal or a log: every line the program shows stays one line, and no
// file name can drive the terminal it is shown on.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// Text (UTF-8) with every control character written as an escape: C0 controls and DEL as
// \xHH, C1 controls, bidirectional controls and the line and paragraph separators
// (IsHiddenControl) as \uHHHH, and bytes that are not UTF-8 as \xHH. Everything else, the
// backslash included, stays as it is.
std::string EscapeControls(std::string_view Text);

}  // namespace quorvex
