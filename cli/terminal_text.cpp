/*
 * EscapeControls walks the text one UTF-8 sequence at a time, and SequenceLength tells whether the
 * bytes at the front form a well-formed sequence. Bytes that do not are escaped one at a time, so
 * the walk picks up again at the next byte. Well-formed sequences are copied, unless they are C0
 * controls, DEL or C1 controls.
 */
#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace quorvex::cli {

namespace {

std::string Escape(const char* Form, unsigned Value) {
    char Buffer[8];
    std::snprintf(Buffer, sizeof Buffer, Form, Value);
    return Buffer;
}

// The length of the well-formed UTF-8 sequence at the start of Text, 0 when there is none.
std::size_t SequenceLength(std::string_view Text) {
    const auto Lead = static_cast<std::uint8_t>(Text[0]);
    std::size_t Length = 0;
    std::uint32_t Code = 0;
    // All of ASCII is length 1, controls included; the caller sorts those out.
    if (Lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads from 0xF5 up would pass
    // U+10FFFF, so those give 0.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1Fu;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0Fu;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut short at the end of Text is not UTF-8, so only its lead byte is escaped.
    if (Text.size() < Length) {
        return 0;
    }
    for (std::size_t I = 1; I < Length; ++I) {
        const auto Next = static_cast<std::uint8_t>(Text[I]);
        if ((Next & 0xC0u) != 0x80u) {
            return 0;
        }
        Code = Code << 6 | (Next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if (Code < Smallest[Length] || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF) {
        return 0;
    }
    return Length;
}

}  // namespace

std::string EscapeControls(std::string_view Text) {
    std::string Escaped;
    Escaped.reserve(Text.size());
    while (!Text.empty()) {
        const std::size_t Length = SequenceLength(Text);
        const auto Lead = static_cast<std::uint8_t>(Text[0]);
        if (Length == 0) {
            Escaped += Escape("\\x%02X", Lead);
            // Only the bad byte is dropped, so a valid sequence starting right after it is still
            // kept whole.
            Text.remove_prefix(1);
            continue;
        }
        if (Lead < 0x20 || Lead == 0x7F) {
            Escaped += Escape("\\x%02X", Lead);
        } else if (Lead == 0xC2 && static_cast<std::uint8_t>(Text[1]) < 0xA0) {
            Escaped += Escape("\\u%04X", static_cast<std::uint8_t>(Text[1]));
        } else {
            Escaped.append(Text.substr(0, Length));
        }
        Text.remove_prefix(Length);
    }
    return Escaped;
}

}  // namespace quorvex::cli
