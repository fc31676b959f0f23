/*
 * Converts between the program's UTF-8 and the system's UTF-16 with text/unicode's converters,
 * viewing wchar_t and char16_t text as each other without copying, and turns error codes into
 * UTF-8 text through FormatMessageW.
 */
#include "os/utf16_win32.h"

#include <windows.h>

#include <memory>

#include "text/unicode.h"

namespace quorvex::win32 {

std::wstring Utf8ToWide(std::string_view Text) {
    return std::wstring(AsWide(Utf8ToUtf16(Text)));
}

std::string WideToUtf8(std::wstring_view Text) {
    return Utf16ToUtf8(AsUtf16(Text));
}

std::string SystemText(unsigned long ErrorCode) {
    wchar_t* Buffer = nullptr;
    const DWORD Flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With ALLOCATE_BUFFER the buffer argument receives the address of the system's buffer.
    const DWORD Length = ::FormatMessageW(Flags, nullptr, ErrorCode, 0,
                                          reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    // Owned takes the system's buffer before the check, so it is freed on every return.
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> Owned(Buffer, &::LocalFree);
    if (Length == 0 || Buffer == nullptr) {
        return {};
    }
    // Length counts wchar_t without the terminating null; the text is taken by that length,
    // trailing line break included.
    return WideToUtf8(std::wstring_view(Buffer, Length));
}

std::string LastSystemText() {
    return SystemText(::GetLastError());
}

}  // namespace quorvex::win32
