#include "ui/model/pure/log_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(LogInsertion, FormsANewLastLineWhateverTheTextEndsWith) {
    struct Case {
        std::string_view Text, Msg, Inserted;
    };
    const Case Cases[] = {
        {"", "a", "a\r\n"},
        {"", "", "\r\n"},
        {"x\r\n", "a", "a\r\n"},
        {"x\r\n", "", "\r\n"},
        // The user removed the final line break: the break goes first, and an empty line needs
        // a second one to form a line of its own.
        {"x", "a", "\r\na"},
        {"x", "", "\r\n\r\n"},
        {"x\n", "a", "\r\na"},
        {"x\r", "a", "\r\na"},
        {"x\r\n", "two\r\nlines", "two\r\nlines\r\n"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(LogInsertion(C.Text, C.Msg), C.Inserted) << "text '" << C.Text << "'";
    }
    EXPECT_EQ(LogInsertion(std::u16string_view(u"x"), u"\u00e9"), u"\r\n\u00e9");
    EXPECT_EQ(LogInsertion(std::wstring_view(L"x\r\n"), L""), L"\r\n");
}

TEST(LineBreaks, MapBetweenLineFeedsAndCrLf) {
    struct Case {
        std::u16string_view LineFeeds, CrLf;
    };
    const Case Cases[] = {
        {u"", u""}, {u"a\nb\n", u"a\r\nb\r\n"}, {u"\n\n", u"\r\n\r\n"}, {u"a", u"a"}};
    for (const Case& C : Cases) {
        EXPECT_EQ(LineBreaksToCrLf(C.LineFeeds), C.CrLf);
        EXPECT_EQ(CrLfToLineFeeds(C.CrLf), C.LineFeeds);
    }
    EXPECT_EQ(LineBreaksToCrLf(u"a\r\nb\rc\n"), u"a\r\nb\rc\r\n");
}

}  // namespace
}  // namespace quorvex
