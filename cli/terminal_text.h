// Text on its way to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::cli {

// Text (UTF-8) with every control character written as an escape: C0 controls and DEL as
// \xHH, C1 controls as \u00HH, and bytes that are not UTF-8 as \xHH. Everything else, the
// backslash included, stays as it is.
std::string EscapeControls(std::string_view Text);

}  // namespace quorvex::cli
