/*
 * Checks two text helpers of the message boxes, for narrow and wide strings: the full stop added
 * after an error message, and the window title derived from an executable path.
 */
#include "ui/model/pure/error_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(MessageBoxText, AppendsAFullStopOnlyAfterCharactersAboveIt) {
    struct Case {
        std::string_view Message, Shown;
    };
    const Case Cases[] = {
        {"", ""},
        {"Range check error", "Range check error."},
        {"Error 42", "Error 42."},
        {"Cannot open.", "Cannot open."},
        {"Error reading file!", "Error reading file!"},
        {"(Expected: 31C3)", "(Expected: 31C3)"},
        {"say \"x\"", "say \"x\""},
        {"trailing ", "trailing "},
        {"a-", "a-"},                     // code 45
        {"a/", "a/."},                    // code 47
        {"caf\xC3\xA9", "caf\xC3\xA9."},  // a character outside ASCII
    };
    // A stop is added only when the last character's code is above that of '.' (46): '/' (47),
    // digits and letters get one, while '-', '!', ')', the quote and the space do not. An empty
    // message stays empty.
    for (const Case& C : Cases) {
        EXPECT_EQ(MessageBoxText(C.Message), C.Shown);
    }
    EXPECT_EQ(MessageBoxText(std::wstring_view(L"x\u00e9")), L"x\u00e9.");
}

TEST(ApplicationTitle, IsTheExecutableNameWithoutFolderAndExtension) {
    struct Case {
        std::string_view Path, Title;
    };
    const Case Cases[] = {
        {"/work/main/build/bin/quorvex", "Quorvex"},
        {"C:\\Program Files\\Quorvex\\QUORVEX.EXE", "Quorvex"},
        {"Quorvex.exe", "Quorvex"},
        {"/opt/v1.2/quorvex.test.bin", "Quorvex"},
        {"/usr/bin/", ""},
        {"", ""},
    };
    // The title is the last path part up to its first dot, with only the first letter in capitals:
    // "quorvex.test.bin" and "QUORVEX.EXE" both give "Quorvex". A trailing separator leaves no
    // name, so the title is empty.
    for (const Case& C : Cases) {
        EXPECT_EQ(ApplicationTitle(C.Path), C.Title) << C.Path;
    }
    EXPECT_EQ(ApplicationTitle(std::wstring_view(L"C:/x/QuorVEX.exe")), L"Quorvex");
}

}  // namespace
}  // namespace quorvex
