// printf-style formatting into a std::string; the compiler checks every format.
#pragma once

#include <string>

namespace quorvex {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* Fmt, ...);

}  // namespace quorvex
