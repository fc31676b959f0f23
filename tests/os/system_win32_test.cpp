// The Windows write-all and read-full: a pipe read to the end its writer gives it, writes that
// fail or take nothing told apart.
#include "os/system_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/faulty_system_win32.h"

namespace quorvex::win32 {
namespace {

// Views the string's bytes in place as the span that WriteAll takes.
std::span<const std::uint8_t> Bytes(const std::string& Text) {
    return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

TEST(Win32ReadFull, ReadsAPipeToTheEndItsWriterGivesIt) {
    HANDLE Reader = nullptr, Writer = nullptr;
    ASSERT_TRUE(::CreatePipe(&Reader, &Writer, nullptr, 0));
    // The writer is closed after three writes; ReadFull keeps reading until that end and returns
    // the total, 18 bytes here, within the 100-byte buffer.
    for (const std::string Part : {"first ", "second ", "third"}) {
        ASSERT_EQ(WriteAll(Writer, Bytes(Part)), WriteEnd::Complete);
    }
    ::CloseHandle(Writer);
    std::vector<std::uint8_t> Buffer(100);
    const std::optional<std::size_t> Count = ReadFull(Reader, Buffer);
    ::CloseHandle(Reader);
    ASSERT_TRUE(Count.has_value());
    EXPECT_EQ(std::string(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(*Count)),
              "first second third");
}

TEST(Win32WriteAll, AFailureKeepsItsCodeAndAWriteOfNothingIsNoProgress) {
    const std::string Path =
        WideToUtf8(std::wstring(_wgetenv(L"TEMP")) + L"\\quorvex-write-all.bin");
    // FILE_FLAG_DELETE_ON_CLOSE removes the file when its handle closes, so nothing is left in
    // TEMP.
    const HANDLE File = ::CreateFileW(Utf8ToWide(Path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(File, INVALID_HANDLE_VALUE);
    {
        test::FaultyWin32Calls Calls;
        Calls.Fault = [](const test::Win32Call& Call) -> DWORD {
            return Call.Name == "write" ? ERROR_DISK_FULL : 0;
        };
        EXPECT_EQ(WriteAll(File, Bytes("chip")), WriteEnd::Failed);
        // The injected code must still be the thread's last error after WriteAll returns.
        EXPECT_EQ(::GetLastError(), DWORD{ERROR_DISK_FULL});
        Calls.Fault = [](const test::Win32Call&) { return DWORD{0}; };
        // With a limit of zero, each write succeeds but takes no bytes, which WriteAll must report
        // apart from a failure.
        Calls.WriteLimit = 0;
        EXPECT_EQ(WriteAll(File, Bytes("chip")), WriteEnd::TookNothing);
        Calls.WriteLimit = 1;
        EXPECT_EQ(WriteAll(File, Bytes("chip")), WriteEnd::Complete);
        // One write each for the first two calls, which stop at once, then four one-byte writes
        // for "chip".
        EXPECT_EQ(Calls.Log.size(), 2u + 4u);
    }
    ::CloseHandle(File);
}

}  // namespace
}  // namespace quorvex::win32
