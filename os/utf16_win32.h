// Text at the Windows boundary: the system speaks UTF-16, the program keeps UTF-8 inside.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::win32 {

// UTF-16 code units are wchar_t on this system: the two views share their storage.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring_view AsWide(std::u16string_view Text) {
    return {reinterpret_cast<const wchar_t*>(Text.data()), Text.size()};
}

inline std::u16string_view AsUtf16(std::wstring_view Text) {
    return {reinterpret_cast<const char16_t*>(Text.data()), Text.size()};
}

// Invalid sequences become U+FFFD rather than failing: a path or a message is still shown.
std::wstring Utf8ToWide(std::string_view Text);
std::string WideToUtf8(std::wstring_view Text);

// The system's description of an error code (GetLastError), in UTF-8 and untrimmed; empty
// when the system has none.
std::string SystemText(unsigned long ErrorCode);

// SystemText of the calling thread's last error.
std::string LastSystemText();

}  // namespace quorvex::win32
