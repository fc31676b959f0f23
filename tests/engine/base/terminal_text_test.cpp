#include "engine/base/terminal_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(EscapeControls, OnlyControlsAndBrokenUtf8AreEscaped) {
    struct Case {
        std::string Text, Escaped;
    };
    const Case Cases[] = {
        {"File name: tos.img", "File name: tos.img"},
        {"C:\\roms\\t\u00f6s \u6f22.img", "C:\\roms\\t\u00f6s \u6f22.img"},
        {"a\x1b[31mb\n.img", "a\\x1B[31mb\\x0A.img"},
        {std::string("x\0y\r\t\x7f", 6), "x\\x00y\\x0D\\x09\\x7F"},
        {"\xc2\x9b"
         "2J",
         "\\u009B2J"},  // a C1 control sequence introducer
        {"\x9b"
         "2J \xff",
         "\\x9B2J \\xFF"},                                             // bytes that are not UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},       // overlong, surrogate
        {"\xf0\x9f\x92\xbe \xe2\x82", "\xf0\x9f\x92\xbe \\xE2\\x82"},  // cut short at the end
        // A right-to-left override that would show "gmi.exe" as "exe.img", an isolate, and a
        // line separator; the characters beside them (U+2027, U+202F, U+2065) stay.
        {"tos\u202Egmi.exe", "tos\\u202Egmi.exe"},
        {"a\u2066b\u2069c\u2028d\u2029", "a\\u2066b\\u2069c\\u2028d\\u2029"},
        {"\u2027\u202F\u2065\u202A", "\u2027\u202F\u2065\\u202A"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(EscapeControls(C.Text), C.Escaped);
    }
}

}  // namespace
}  // namespace quorvex
