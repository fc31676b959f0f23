/*
 * Rewrites text so that control characters and bytes that are not UTF-8 appear as visible escapes,
 * while every other byte is copied unchanged. Runs of printable ASCII are copied whole without
 * decoding. Any other position is measured as UTF-8 and then either escaped or copied as one whole
 * sequence.
 */
#include "engine/base/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/unicode.h"

namespace quorvex {

namespace {

// Form takes a single unsigned value. For example, Lead 0x0A with "\\x%02X" yields the four
// characters \x0A.
std::string Escape(const char* Form, unsigned Value) {
    char Buffer[8];
    std::snprintf(Buffer, sizeof Buffer, Form, Value);
    return Buffer;
}

// Printable ASCII, most of any line, which stays as it is without being decoded.
bool IsPrintableAscii(char Byte) {
    return Byte >= 0x20 && Byte < 0x7F;
}

}  // namespace

std::string EscapeControls(std::string_view Text) {
    std::string Escaped;
    Escaped.reserve(Text.size());
    while (!Text.empty()) {
        // This counts the leading printable ASCII bytes so they can be appended in one piece.
        const auto Printable = static_cast<std::size_t>(
            std::find_if_not(Text.begin(), Text.end(), IsPrintableAscii) - Text.begin());
        Escaped.append(Text.substr(0, Printable));
        Text.remove_prefix(Printable);
        if (Text.empty()) {
            break;
        }
        // Zero means Text does not start with a well-formed sequence. Only that one byte is
        // escaped, so scanning resumes at the next byte and later valid text still decodes.
        const std::size_t Length = WellFormedUtf8Length(Text);
        const auto Lead = static_cast<std::uint8_t>(Text[0]);
        if (Length == 0) {
            Escaped += Escape("\\x%02X", Lead);
            Text.remove_prefix(1);
            continue;
        }
        std::size_t End = 0;
        const char32_t Code = DecodeUtf8At(Text, End);
        // The lead byte is tested before the decoded code point.
        if (IsAsciiControl(Lead)) {
            Escaped += Escape("\\x%02X", Lead);
        } else if (IsHiddenControl(Code)) {
            Escaped += Escape("\\u%04X", static_cast<unsigned>(Code));
        } else {
            Escaped.append(Text.substr(0, Length));
        }
        // This skips the whole sequence, never part of one.
        Text.remove_prefix(Length);
    }
    return Escaped;
}

}  // namespace quorvex
