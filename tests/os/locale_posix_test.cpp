// The environment's locale read afresh at each call, a locale that is not installed taken as
// "C", and text in its character set.
#include "os/locale_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvex::posix {
namespace {

// Sets one environment variable for the lifetime of the object, or removes it for a null Value.
class ScopedVariable {
  public:
    ScopedVariable(const char* Name, const char* Value) : Name_(Name) {
        if (const char* Old = std::getenv(Name)) {
            Old_ = Old;
        }
        if (Value != nullptr) {
            ::setenv(Name, Value, 1);
        } else {
            ::unsetenv(Name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (Old_) {
            ::setenv(Name_, Old_->c_str(), 1);
        } else {
            ::unsetenv(Name_);
        }
    }

  private:
    const char* Name_;
    std::optional<std::string> Old_;
};

TEST(EnvironmentCodeset, FollowsTheEnvironmentAtEachCall) {
    const ScopedVariable Ctype("LC_CTYPE", nullptr);
    const ScopedVariable Lang("LANG", nullptr);
    struct Case {
        const char* All;
        const char* Codeset;
    };
    const Case Cases[] = {
        {"C.UTF-8", "UTF-8"},
        {"C", "ANSI_X3.4-1968"},
        // Named, but not installed: the "C" locale stands in.
        {"xx_XX.ISO-8859-15", "ANSI_X3.4-1968"},
        {"C.UTF-8", "UTF-8"},
    };
    for (const Case& C : Cases) {
        const ScopedVariable All("LC_ALL", C.All);
        EXPECT_EQ(EnvironmentCodeset(), C.Codeset) << C.All;
    }
    // Without LC_ALL, LC_CTYPE decides before LANG.
    const ScopedVariable All("LC_ALL", nullptr);
    const ScopedVariable Utf8Ctype("LC_CTYPE", "C.UTF-8");
    const ScopedVariable CLang("LANG", "C");
    EXPECT_EQ(EnvironmentCodeset(), "UTF-8");
}

TEST(EncodeInEnvironmentLocale, TransliteratesWhatItCanAndReplacesTheRest) {
    const std::string Text = "a\xC2\xA9\xE2\x82\xAC\xE6\xBC\xA2z";  // a © € 漢 z
    {
        const ScopedVariable All("LC_ALL", "C.UTF-8");
        EXPECT_EQ(EncodeInEnvironmentLocale(Text, "?"), Text);
    }
    const ScopedVariable All("LC_ALL", "C");
    EXPECT_EQ(EncodeInEnvironmentLocale(Text, "?"), "a(C)EUR?z");
    EXPECT_EQ(EncodeInEnvironmentLocale("", "?"), "");
    // Longer than the conversion's buffer, so that it runs in several rounds.
    const std::string Long = std::string(3000, 'x') + "\xE6\xBC\xA2" + std::string(3000, 'y');
    EXPECT_EQ(EncodeInEnvironmentLocale(Long, "?"),
              std::string(3000, 'x') + "?" + std::string(3000, 'y'));
}

}  // namespace
}  // namespace quorvex::posix
