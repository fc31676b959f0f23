#include "engine/base/json_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// What a terminal would obey stays an escape in JSON too, so that a tool that prints a value
// cannot be driven by a file name; what is not UTF-8 becomes U+FFFD, so every string is valid.
TEST(JsonString, ControlsBecomeEscapesAndBrokenUtf8TheReplacementCharacter) {
    const struct {
        std::string Text, Json;
    } Cases[] = {
        {"t\u00f6s \u6f22.img", "\"t\u00f6s \u6f22.img\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"x\x1b[2J\n\x7f", "\"x\\u001B[2J\\u000A\\u007F\""},
        {"\xc2\x9b"
         "2J",
         "\"\\u009B2J\""},
        {"tos\u202Egmi.exe\u2066\u2028\u2029", "\"tos\\u202Egmi.exe\\u2066\\u2028\\u2029\""},
        {"\xff.img", "\"\ufffd.img\""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(JsonString(Case.Text), Case.Json) << Case.Text;
    }
}

}  // namespace
}  // namespace quorvex
