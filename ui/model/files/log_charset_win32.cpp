// The active ANSI code page stands for the system's character set on Windows, asked afresh at
// each save (os/ansi_code_page_win32.h).
#include <optional>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "os/ansi_code_page_win32.h"
#include "ui/model/files/log_file.h"

namespace quorvex {

namespace {

constexpr unsigned Utf8CodePage = 65001;

class AnsiCodePage final : public LogCharset {
  public:
    bool IsUtf8() const override { return win32::ActiveAnsiCodePage() == Utf8CodePage; }

    std::string Encode(std::u16string_view Text) const override {
        std::optional<std::string> Bytes = win32::EncodeInAnsiCodePage(Text);
        if (!Bytes) {
            throw RangeCheckError();
        }
        return std::move(*Bytes);
    }
};

}  // namespace

const LogCharset& SystemLogCharset() {
    static const AnsiCodePage Charset;
    return Charset;
}

}  // namespace quorvex
