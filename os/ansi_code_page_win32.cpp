/*
 * Asks Windows for the active ANSI code page and converts UTF-16 text into it with
 * WideCharToMultiByte, first asking the needed size.
 */
#include "os/ansi_code_page_win32.h"

#include <windows.h>

#include <limits>

#include "os/utf16_win32.h"

namespace quorvex::win32 {

unsigned ActiveAnsiCodePage() {
    return ::GetACP();
}

// Without flags the system takes the best fit and the default character.
std::optional<std::string> EncodeInAnsiCodePage(std::u16string_view Text) {
    // An empty text returns at once, without a call to the system.
    if (Text.empty()) {
        return std::string();
    }
    // WideCharToMultiByte takes its length as an int.
    if (Text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const wchar_t* Wide = AsWide(Text).data();
    const int Length = static_cast<int>(Text.size());
    const int Needed = ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(Needed), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, Bytes.data(), Needed, nullptr, nullptr);
    return Bytes;
}

}  // namespace quorvex::win32
