/*
 * printf-style formatting into a std::string: measure first, then write.
 */
#include "engine/format.h"

#include <cstdarg>
#include <cstdio>

namespace quorvex {

std::string Format(const char* Fmt, ...) {
    std::va_list Args;
    va_start(Args, Fmt);
    std::va_list Copy;
    va_copy(Copy, Args);
    // Measuring uses a copy, as a consumed va_list cannot be read again; a negative length gives
    // an empty string.
    const int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Text(Length > 0 ? static_cast<std::size_t>(Length) : 0, '\0');
    if (Length > 0) {
        std::vsnprintf(Text.data(), Text.size() + 1, Fmt, Args);
    }
    va_end(Args);
    return Text;
}

}  // namespace quorvex
