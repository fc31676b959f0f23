// The locale's character set stands for the system's code page on POSIX: the character-type
// locale that the environment names, asked afresh at each save (os/locale_posix.h).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/locale_posix.h"
#include "text/unicode.h"
#include "ui/model/files/log_file.h"

namespace quorvex {

namespace {

// Stands for each character that the set cannot take, even by transliteration.
constexpr std::string_view Unrepresentable = "?";

// "UTF-8", "utf8" and the like.
bool IsUtf8Name(std::string_view Codeset) {
    std::string Letters;
    for (const char Char : Codeset) {
        if (Char != '-' && Char != '_') {
            Letters.push_back(Char >= 'a' && Char <= 'z' ? static_cast<char>(Char - 'a' + 'A')
                                                         : Char);
        }
    }
    return Letters == "UTF8";
}

// For a set that the system cannot convert into: ASCII stays, every other character becomes
// "?".
std::string AsciiOnly(std::string_view Utf8) {
    std::string Out;
    for (std::size_t Pos = 0; Pos < Utf8.size();) {
        const char32_t CodePoint = DecodeUtf8At(Utf8, Pos);
        if (CodePoint < 0x80) {
            Out.push_back(static_cast<char>(CodePoint));
        } else {
            Out.append(Unrepresentable);
        }
    }
    return Out;
}

class LocaleCharset final : public LogCharset {
  public:
    bool IsUtf8() const override { return IsUtf8Name(posix::EnvironmentCodeset()); }

    std::string Encode(std::u16string_view Text) const override {
        const std::string Utf8 = Utf16ToUtf8(Text);
        std::optional<std::string> Encoded =
            posix::EncodeInEnvironmentLocale(Utf8, Unrepresentable);
        return Encoded ? std::move(*Encoded) : AsciiOnly(Utf8);
    }
};

}  // namespace

const LogCharset& SystemLogCharset() {
    static const LocaleCharset Charset;
    return Charset;
}

}  // namespace quorvex
