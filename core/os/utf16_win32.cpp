/*
 * Converts between UTF-8 and Windows wide strings through the UTF-16 routines, and turns Windows
 * error codes into UTF-8 text through FormatMessageW.
 */
#include "core/os/utf16_win32.h"

#include <windows.h>

#include <memory>

#include "core/unicode.h"

namespace quorvex::win32 {

// wchar_t holds UTF-16 code units on this system.
std::wstring Utf8ToWide(std::string_view Text) {
    const std::u16string Wide = Utf8ToUtf16(Text);
    return {reinterpret_cast<const wchar_t*>(Wide.data()), Wide.size()};
}

std::string WideToUtf8(std::wstring_view Text) {
    return Utf16ToUtf8({reinterpret_cast<const char16_t*>(Text.data()), Text.size()});
}

std::string SystemText(unsigned long ErrorCode) {
    wchar_t* Buffer = nullptr;
    const DWORD Flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With ALLOCATE_BUFFER the buffer argument receives the address of the system's buffer.
    const DWORD Length = ::FormatMessageW(Flags, nullptr, ErrorCode, 0,
                                          reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    // Ownership is taken before the length test, so the system's buffer goes back through
    // LocalFree on every return path whenever one was allocated.
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> Owned(Buffer, &::LocalFree);
    // A zero length means FormatMessageW found no text for the code, and the result is then empty.
    if (Length == 0 || Buffer == nullptr) {
        return {};
    }
    return WideToUtf8(std::wstring_view(Buffer, Length));
}

std::string LastSystemText() {
    return SystemText(::GetLastError());
}

}  // namespace quorvex::win32
