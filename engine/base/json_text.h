// Text as JSON shows it, for the report's and the verify's JSON lines.
#pragma once

#include <string>

namespace quorvex {

// Text as a JSON string: quotes, backslashes and control characters escaped, and every
// malformed UTF-8 byte replaced by U+FFFD.
std::string JsonString(const std::string& Text);

}  // namespace quorvex
