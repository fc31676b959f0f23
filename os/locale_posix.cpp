/*
 * Converts UTF-8 into the character set of the environment's character-type locale.
 * EnvironmentLocale builds that locale afresh on each call and falls back to "C".
 * EncodeInEnvironmentLocale makes the locale the thread's own for the length of the call, since
 * the //TRANSLIT suffix draws its transliterations from it, and then opens a Converter from UTF-8
 * to that set. Convert feeds iconv through a 1024-byte buffer. It appends Replacement for each
 * character that cannot be converted and steps past that character. The locals are destroyed in
 * reverse order: the iconv handle is closed first, then the thread's previous locale is restored,
 * and only then is the locale freed.
 */
#include "os/locale_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>

#include "text/unicode.h"

namespace quorvex::posix {

namespace {

class EnvironmentLocale {
  public:
    // An empty name takes the locale from LC_ALL, LC_CTYPE or LANG. A name that is not installed
    // makes newlocale fail, so "C" stands in.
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

    std::string Convert(std::string_view Utf8, std::string_view Replacement) {
        std::string Out;
        char* In = const_cast<char*>(Utf8.data());
        std::size_t InLeft = Utf8.size();
        char Buffer[1024];
        while (InLeft > 0) {
            char* OutPos = Buffer;
            std::size_t OutLeft = sizeof Buffer;
            const std::size_t Result = ::iconv(Handle_, &In, &InLeft, &OutPos, &OutLeft);
            Out.append(Buffer, static_cast<std::size_t>(OutPos - Buffer));
            // E2BIG only means that the buffer filled; its bytes are already appended, and the
            // loop goes on with the rest. Any other failure stops at a character that iconv could
            // not convert, which Replacement stands for and SkipCharacter steps over.
            if (Result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                Out.append(Replacement);
                SkipCharacter(Utf8, In, InLeft);
            }
        }
        return Out;
    }

  private:
    // Past the character at In that the set cannot take, even by transliteration.
    static void SkipCharacter(std::string_view Utf8, char*& In, std::size_t& InLeft) {
        std::size_t Pos = static_cast<std::size_t>(In - Utf8.data());
        const std::size_t Start = Pos;
        // The step is however far DecodeUtf8At moved Pos, and In and InLeft move by that amount
        // together.
        DecodeUtf8At(Utf8, Pos);
        In += Pos - Start;
        InLeft -= Pos - Start;
    }

    iconv_t Handle_;
};

}  // namespace

std::string EnvironmentCodeset() {
    return EnvironmentLocale().Codeset();
}

std::optional<std::string> EncodeInEnvironmentLocale(std::string_view Utf8,
                                                     std::string_view Replacement) {
    const EnvironmentLocale Locale;
    const ThreadLocaleScope Scope(Locale.Handle());
    Converter Conversion(Locale.Codeset());
    if (!Conversion.IsOpen()) {
        return std::nullopt;
    }
    return Conversion.Convert(Utf8, Replacement);
}

}  // namespace quorvex::posix
