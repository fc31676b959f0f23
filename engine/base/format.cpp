/*
 * Formats printf-style text into a string of exactly the needed size, and groups integer digits by
 * thousands with commas.
 */
#include "engine/base/format.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace quorvex {

std::string Format(const char* Fmt, ...) {
    std::va_list Args;
    va_start(Args, Fmt);
    // vsnprintf consumes its va_list, so the sizing pass works on a copy and Args stays unread for
    // the real write.
    std::va_list Copy;
    va_copy(Copy, Args);
    const int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Text(Length > 0 ? static_cast<std::size_t>(Length) : 0, '\0');
    if (Length > 0) {
        std::vsnprintf(Text.data(), Text.size() + 1, Fmt, Args);
    }
    va_end(Args);
    return Text;
}

// Built front to back rather than by inserting, which MinGW's GCC 12 warns about falsely.
std::string WithThousands(std::int64_t Number) {
    const std::string Digits = std::to_string(Number);
    const std::size_t Lead = Number < 0 ? 1 : 0;
    std::string Grouped = Digits.substr(0, Lead);
    for (std::size_t I = Lead; I < Digits.size(); ++I) {
        // For -1234567, Lead is 1 and Digits has size 8, so commas go before indices 2 and 5,
        // giving "-1,234,567".
        if (I > Lead && (Digits.size() - I) % 3 == 0) {
            Grouped.push_back(',');
        }
        Grouped.push_back(Digits[I]);
    }
    return Grouped;
}

}  // namespace quorvex
