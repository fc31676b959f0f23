/*
 * Converts between UTF-8 and UTF-16 one code point at a time. DecodeUtf8 reads a single strict
 * UTF-8 sequence, and AppendUtf8 and AppendUtf16 write a code point in each form. Utf8ToUtf16
 * walks the text with DecodeUtf8At, which steps one byte past anything malformed. Utf16ToUtf8
 * pairs surrogates itself. In both directions, what cannot be decoded becomes U+FFFD instead of
 * ending the conversion.
 */
#include "text/unicode.h"

namespace quorvex {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t Unit) {
    return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t Unit) {
    return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

void AppendUtf8(std::string& Out, char32_t CodePoint) {
    // Value is a char32_t after the OR, so only its low 8 bits are kept as the byte.
    auto Byte = [&Out](char32_t Value) { Out.push_back(static_cast<char>(Value & 0xFF)); };
    if (CodePoint < 0x80) {
        Byte(CodePoint);
    } else if (CodePoint < 0x800) {
        Byte(0xC0 | (CodePoint >> 6));
        Byte(0x80 | (CodePoint & 0x3F));
    } else if (CodePoint < 0x10000) {
        Byte(0xE0 | (CodePoint >> 12));
        Byte(0x80 | ((CodePoint >> 6) & 0x3F));
        Byte(0x80 | (CodePoint & 0x3F));
    } else {
        Byte(0xF0 | (CodePoint >> 18));
        Byte(0x80 | ((CodePoint >> 12) & 0x3F));
        Byte(0x80 | ((CodePoint >> 6) & 0x3F));
        Byte(0x80 | (CodePoint & 0x3F));
    }
}

void AppendUtf16(std::u16string& Out, char32_t CodePoint) {
    if (CodePoint < 0x10000) {
        Out.push_back(static_cast<char16_t>(CodePoint));
        return;
    }
    // For U+1F600 the offset is 0xF600; its top 10 bits, 0x3D, give 0xD83D and its low 10 bits,
    // 0x200, give 0xDE00.
    const char32_t Offset = CodePoint - 0x10000;
    Out.push_back(static_cast<char16_t>(0xD800 + (Offset >> 10)));
    Out.push_back(static_cast<char16_t>(0xDC00 + (Offset & 0x3FF)));
}

struct Decoded {
    char32_t CodePoint;
    std::size_t Length;  // 0 for a sequence that is not UTF-8
};

// The UTF-8 sequence at the start of Text (which is not empty): its code point and length, or
// a length of 0 for a malformed or overlong sequence, a surrogate or a value above U+10FFFF.
Decoded DecodeUtf8(std::string_view Text) {
    const auto Lead = static_cast<unsigned char>(Text[0]);
    if (Lead < 0x80) {
        return {Lead, 1};
    }
    std::size_t Trailing = 0;
    char32_t CodePoint = 0;
    char32_t Smallest = 0;
    // The lead byte fixes the count of continuation bytes, the payload bits it carries and the
    // smallest value that length may encode.
    if ((Lead & 0xE0) == 0xC0) {
        Trailing = 1, CodePoint = Lead & 0x1Fu, Smallest = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Trailing = 2, CodePoint = Lead & 0x0Fu, Smallest = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Trailing = 3, CodePoint = Lead & 0x07u, Smallest = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) in lead position, or a lead of 0xF8 or above, starts
        // no sequence.
        return {ReplacementCharacter, 0};
    }
    // Text is not empty, so size() - 1 cannot wrap; a sequence cut off by the end of Text is
    // rejected.
    if (Text.size() - 1 < Trailing) {
        return {ReplacementCharacter, 0};
    }
    for (std::size_t I = 1; I <= Trailing; ++I) {
        const auto Next = static_cast<unsigned char>(Text[I]);
        if ((Next & 0xC0) != 0x80) {
            return {ReplacementCharacter, 0};
        }
        // For C3 A9, the lead gives 0x03 and the trail gives 0x29, so (0x03 << 6) | 0x29 = 0xE9.
        CodePoint = (CodePoint << 6) | (Next & 0x3Fu);
    }
    // Smallest rejects overlong forms: C0 80 decodes to 0, below 0x80, and so has length 0.
    if (CodePoint < Smallest || CodePoint > 0x10FFFF ||
        (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) {
        return {ReplacementCharacter, 0};
    }
    return {CodePoint, Trailing + 1};
}

}  // namespace

char32_t DecodeUtf8At(std::string_view Text, std::size_t& Pos) {
    const Decoded Next = DecodeUtf8(Text.substr(Pos));
    // A malformed byte still advances Pos by one, so a loop over the text always ends.
    Pos += Next.Length == 0 ? 1 : Next.Length;
    return Next.CodePoint;
}

std::size_t WellFormedUtf8Length(std::string_view Text) {
    return Text.empty() ? 0 : DecodeUtf8(Text).Length;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char32_t Unit = Text[I];
        if (IsHighSurrogate(Unit) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units
            // are consumed.
            Unit = 0x10000 + ((Unit - 0xD800) << 10) + (char32_t{Text[I + 1]} - 0xDC00);
            ++I;
        } else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit)) {
            Unit = ReplacementCharacter;
        }
        AppendUtf8(Out, Unit);
    }
    return Out;
}

std::u16string Utf8ToUtf16(std::string_view Text) {
    std::u16string Out;
    // Each decode consumes at least one byte and emits at most two units, and two only for a
    // four-byte sequence, so Text.size() units always suffice.
    Out.reserve(Text.size());
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        AppendUtf16(Out, DecodeUtf8At(Text, Pos));
    }
    return Out;
}

}  // namespace quorvex
