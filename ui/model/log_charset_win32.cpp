// The active ANSI code page, asked afresh at each save, with the system's own conversion.
#include <windows.h>

#include <limits>
#include <string>

#include "engine/errors.h"
#include "os/utf16_win32.h"
#include "ui/model/log_file.h"

namespace quorvex {

namespace {

constexpr UINT Utf8CodePage = 65001;

class AnsiCodePage final : public LogCharset {
  public:
    bool IsUtf8() const override { return ::GetACP() == Utf8CodePage; }

    // Without flags the system maps a character the code page lacks to its best fit, and
    // failing that to the code page's default character.
    std::string Encode(std::u16string_view Text) const override {
        if (Text.empty()) {
            return {};
        }
        if (Text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw RangeCheckError();
        }
        const wchar_t* Wide = win32::AsWide(Text).data();
        const int Length = static_cast<int>(Text.size());
        const int Needed =
            ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, nullptr, 0, nullptr, nullptr);
        std::string Bytes(static_cast<std::size_t>(Needed), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, Bytes.data(), Needed, nullptr, nullptr);
        return Bytes;
    }
};

}  // namespace

const LogCharset& SystemLogCharset() {
    static const AnsiCodePage Charset;
    return Charset;
}

}  // namespace quorvex
