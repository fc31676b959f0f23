/*
 * Checks the UTF-16 and UTF-8 converters and two single-step UTF-8 helpers on well-formed text of
 * every length and on broken input. Broken input becomes U+FFFD rather than an error, and each
 * case states how much input that replacement used up.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(Utf, ConvertsEveryPlaneAndReplacesBrokenSequences) {
    const std::u16string Wide = u"A\u00e9\u20ac\U0001F600";
    const std::string Narrow = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16ToUtf8(Wide), Narrow);
    EXPECT_EQ(Utf8ToUtf16(Narrow), Wide);

    // A lone high surrogate has no pair, so it becomes one replacement character and the letter
    // after it survives.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
    // An overlong two-byte form is refused byte by byte, so each of its two bytes gives its own
    // U+FFFD before the z.
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80z"), u"\uFFFD\uFFFDz");
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}

// One code point at a time, as Utf8ToUtf16 reads them: a broken sequence costs its first byte.
TEST(Utf, DecodesOneCodePointAndMovesPastIt) {
    struct Case {
        std::string_view Text;
        char32_t CodePoint;
        std::size_t End;
    };
    const Case Cases[] = {
        {"A\xC3\xA9", U'A', 1},
        {"\xC3\xA9z", U'\u00e9', 2},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xE2\x82", U'\uFFFD', 1},
        {"\xC0\x80", U'\uFFFD', 1},
        {"\x80", U'\uFFFD', 1},
    };
    for (const Case& C : Cases) {
        std::size_t Pos = 0;
        EXPECT_EQ(DecodeUtf8At(C.Text, Pos), C.CodePoint) << C.Text;
        EXPECT_EQ(Pos, C.End) << C.Text;
    }
    // Decoding starts wherever Pos points and leaves Pos after the sequence: starting from 1, the
    // two-byte é moves it to 3.
    std::size_t Pos = 1;
    EXPECT_EQ(DecodeUtf8At("A\xC3\xA9", Pos), U'\u00e9');
    EXPECT_EQ(Pos, 3u);
}

TEST(Utf, WellFormedLengthIsThatOfTheFirstSequenceOrZero) {
    struct Case {
        std::string Text;
        std::size_t Length;
    };
    const Case Cases[] = {
        {"", 0},
        {"az", 1},
        {"\xC3\xA9z", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
        {"\xC3", 0},              // cut short
        {"\xC0\x80", 0},          // overlong
        {"\xED\xA0\x80", 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\x80", 0},              // a trailing byte alone
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(WellFormedUtf8Length(C.Text), C.Length) << C.Text;
    }
}

}  // namespace
}  // namespace quorvex
