/*
 * Quotes text as a JSON string literal, escaping by code point after making the UTF-8 valid.
 */
#include "engine/base/json_text.h"

#include "engine/base/format.h"
#include "text/unicode.h"

namespace quorvex {

std::string JsonString(const std::string& Text) {
    // The round trip through UTF-16 replaces malformed bytes, so the loop below decodes only valid
    // sequences.
    const std::string Valid = Utf16ToUtf8(Utf8ToUtf16(Text));
    std::string Quoted = "\"";
    for (std::size_t I = 0; I < Valid.size();) {
        const std::size_t Start = I;
        const char32_t Code = DecodeUtf8At(Valid, I);
        if (Code == '"' || Code == '\\') {
            Quoted += '\\';
            Quoted += static_cast<char>(Code);
        } else if (IsAsciiControl(Code) || IsHiddenControl(Code)) {
            Quoted += Format("\\u%04X", static_cast<unsigned>(Code));
        } else {
            // Any other character is copied as its own UTF-8 bytes, from Start to I.
            Quoted.append(Valid, Start, I - Start);
        }
    }
    return Quoted + "\"";
}

}  // namespace quorvex
