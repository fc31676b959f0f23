// printf-style formatting into a std::string. The compiler checks the arguments of each call
// whose format is a literal; the formats that come from the routing table are checked by the
// tests of every route.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* Fmt, ...);

// 3112 as "3,112".
std::string WithThousands(std::int64_t Number);

}  // namespace quorvex
