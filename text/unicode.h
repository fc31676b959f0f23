// UTF-8 inside the program, UTF-16 where a system or a toolkit speaks it.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// An unpaired surrogate or a malformed sequence becomes U+FFFD, so a text is always shown.
std::string Utf16ToUtf8(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);

// The code point of the UTF-8 sequence that starts at Text[Pos] (Pos < Text.size()), with Pos
// moved past it; a malformed sequence gives U+FFFD and moves Pos past its first byte only, as
// Utf8ToUtf16 does.
char32_t DecodeUtf8At(std::string_view Text, std::size_t& Pos);

// The length of the well-formed UTF-8 sequence that Text starts with: 1 to 4, or 0 when Text
// is empty or starts with a malformed or overlong sequence, a surrogate or a value above
// U+10FFFF.
std::size_t WellFormedUtf8Length(std::string_view Text);

// Whether Code is one of the ASCII controls: U+0000 to U+001F and DEL.
constexpr bool IsAsciiControl(char32_t Code) {
    return Code < 0x20 || Code == 0x7F;
}

// Whether Code is a character that a viewer obeys instead of showing, beyond the ASCII
// controls: a C1 control (U+0080 to U+009F), which some terminals take as they take ESC; a
// bidirectional embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069), which
// turns the text after it around; or a line or paragraph separator (U+2028, U+2029), which
// breaks a line that must stay one.
constexpr bool IsHiddenControl(char32_t Code) {
    return (Code >= 0x80 && Code <= 0x9F) || (Code >= 0x2028 && Code <= 0x202E) ||
           (Code >= 0x2066 && Code <= 0x2069);
}

}  // namespace quorvex
