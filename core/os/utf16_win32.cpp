#include "core/os/utf16_win32.h"

#include <windows.h>

#include <limits>
#include <memory>

#include "core/errors.h"

namespace quorvex::win32 {

namespace {

int CheckedLength(std::size_t Length) {
    if (Length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw RangeCheckError();
    }
    return static_cast<int>(Length);
}

}  // namespace

std::wstring Utf8ToWide(std::string_view Text) {
    if (Text.empty()) {
        return {};
    }
    const int Length = CheckedLength(Text.size());
    const int Needed = ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Length, nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Length, Wide.data(), Needed);
    return Wide;
}

std::string WideToUtf8(std::wstring_view Text) {
    if (Text.empty()) {
        return {};
    }
    const int Length = CheckedLength(Text.size());
    const int Needed =
        ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, nullptr, 0, nullptr, nullptr);
    std::string Narrow(static_cast<std::size_t>(Needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, Narrow.data(), Needed, nullptr, nullptr);
    return Narrow;
}

std::string SystemText(unsigned long ErrorCode) {
    wchar_t* Buffer = nullptr;
    const DWORD Flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With ALLOCATE_BUFFER the buffer argument receives the address of the system's buffer.
    const DWORD Length = ::FormatMessageW(Flags, nullptr, ErrorCode, 0,
                                          reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> Owned(Buffer, &::LocalFree);
    if (Length == 0 || Buffer == nullptr) {
        return {};
    }
    return WideToUtf8(std::wstring_view(Buffer, Length));
}

}  // namespace quorvex::win32
