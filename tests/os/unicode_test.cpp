/*
 * Checks UTF-16 and UTF-8 conversion both ways for one- to four-byte sequences, and that broken
 * input becomes U+FFFD replacement characters.
 */
#include "os/unicode.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(Utf, ConvertsEveryPlaneAndReplacesBrokenSequences) {
    const std::u16string Wide = u"A\u00e9\u20ac\U0001F600";
    const std::string Narrow = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16ToUtf8(Wide), Narrow);
    EXPECT_EQ(Utf8ToUtf16(Narrow), Wide);

    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80z"), u"\uFFFD\uFFFDz");
    // An encoded surrogate gives one replacement per byte, as the overlong C0 80 does.
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace quorvex
