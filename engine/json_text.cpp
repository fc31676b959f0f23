#include "engine/json_text.h"

#include "engine/format.h"
#include "text/unicode.h"

namespace quorvex {

std::string JsonString(const std::string& Text) {
    // Escapes are decided on the output of this UTF-16 round trip, not on Text's own bytes.
    const std::string Valid = Utf16ToUtf8(Utf8ToUtf16(Text));
    std::string Quoted = "\"";
    for (std::size_t I = 0; I < Valid.size(); ++I) {
        const auto Byte = static_cast<unsigned char>(Valid[I]);
        const auto Next = I + 1 < Valid.size() ? static_cast<unsigned char>(Valid[I + 1]) : 0u;
        if (Byte == '"' || Byte == '\\') {
            Quoted += '\\';
            Quoted += Valid[I];
        } else if (Byte < 0x20 || Byte == 0x7F) {
            Quoted += Format("\\u%04X", unsigned{Byte});
        } else if (Byte == 0xC2 && Next >= 0x80 && Next <= 0x9F) {
            // A C1 control, which some terminals obey as they obey ESC.
            Quoted += Format("\\u%04X", unsigned{Next});
            ++I;
        } else {
            Quoted += Valid[I];
        }
    }
    return Quoted + "\"";
}

}  // namespace quorvex
