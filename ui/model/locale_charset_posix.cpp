// The locale's character set stands for the system's code page on POSIX.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "os/unicode.h"
#include "ui/model/log_file.h"

namespace quorvex {

namespace {

// The character-type locale that the environment names (LC_ALL, LC_CTYPE, LANG), read afresh
// so that each save follows the environment; "C" where the named locale is not installed.
class EnvironmentLocale {
  public:
    EnvironmentLocale() : Locale_(::newlocale(LC_CTYPE_MASK, "", locale_t{})) {
        if (Locale_ == locale_t{}) {
            Locale_ = ::newlocale(LC_CTYPE_MASK, "C", locale_t{});
        }
    }
    EnvironmentLocale(const EnvironmentLocale&) = delete;
    EnvironmentLocale& operator=(const EnvironmentLocale&) = delete;
    ~EnvironmentLocale() { ::freelocale(Locale_); }

    std::string Codeset() const { return ::nl_langinfo_l(CODESET, Locale_); }
    locale_t Handle() const { return Locale_; }

  private:
    locale_t Locale_;
};

// Makes a locale the calling thread's for the lifetime of the object; iconv takes its
// transliterations from it.
class ThreadLocaleScope {
  public:
    explicit ThreadLocaleScope(locale_t Locale) : Previous_(::uselocale(Locale)) {}
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;
    ~ThreadLocaleScope() { ::uselocale(Previous_); }

  private:
    locale_t Previous_;
};

class Converter {
  public:
    explicit Converter(const std::string& Codeset)
        : Handle_(::iconv_open((Codeset + "//TRANSLIT").c_str(), "UTF-8")) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (IsOpen()) {
            ::iconv_close(Handle_);
        }
    }
    bool IsOpen() const { return Handle_ != reinterpret_cast<iconv_t>(-1); }

    // Every character that the set cannot take, even by transliteration, becomes "?".
    std::string Convert(std::string_view Utf8) {
        std::string Out;
        char* In = const_cast<char*>(Utf8.data());
        std::size_t InLeft = Utf8.size();
        char Buffer[1024];
        while (InLeft > 0) {
            char* OutPos = Buffer;
            std::size_t OutLeft = sizeof Buffer;
            const std::size_t Result = ::iconv(Handle_, &In, &InLeft, &OutPos, &OutLeft);
            Out.append(Buffer, static_cast<std::size_t>(OutPos - Buffer));
            if (Result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                Out.push_back('?');
                SkipCharacter(In, InLeft);
            }
        }
        return Out;
    }

  private:
    static void SkipCharacter(char*& In, std::size_t& InLeft) {
        do {
            ++In;
            --InLeft;
        } while (InLeft > 0 && (static_cast<unsigned char>(*In) & 0xC0) == 0x80);
    }

    iconv_t Handle_;
};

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

class LocaleCharset final : public LogCharset {
  public:
    bool IsUtf8() const override { return IsUtf8Name(EnvironmentLocale().Codeset()); }

    std::string Encode(std::u16string_view Text) const override {
        const EnvironmentLocale Locale;
        const ThreadLocaleScope Scope(Locale.Handle());
        Converter Conversion(Locale.Codeset());
        const std::string Utf8 = Utf16ToUtf8(Text);
        if (!Conversion.IsOpen()) {
            return AsciiOnly(Utf8);
        }
        return Conversion.Convert(Utf8);
    }

  private:
    // For a set that iconv does not know: ASCII stays, every other character becomes "?".
    static std::string AsciiOnly(std::string_view Utf8) {
        std::string Out;
        for (const char Byte : Utf8) {
            const auto Unit = static_cast<unsigned char>(Byte);
            if (Unit < 0x80) {
                Out.push_back(Byte);
            } else if ((Unit & 0xC0) != 0x80) {
                Out.push_back('?');
            }
        }
        return Out;
    }
};

}  // namespace

const LogCharset& SystemLogCharset() {
    static const LocaleCharset Charset;
    return Charset;
}

}  // namespace quorvex
