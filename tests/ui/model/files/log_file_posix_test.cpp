/*
 * Tests how log.txt is built and saved on POSIX systems. The text is encoded through a LogCharset
 * with CR LF line ends, and its path is formed from a folder. WriteNewFile either replaces the
 * file whole or throws FileCreateError and leaves everything in place. AsciiCharset and
 * ScopedEnvironment drive the encoding and the locale, and AsUnprivilegedUser lets a run as root
 * still meet a folder's permissions.
 */
#include "ui/model/files/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include "engine/base/errors.h"
#include "files/new_file.h"
#include "ui/model/files/current_directory.h"
#include "testing/child_output.h"
#include "testing/error_message.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A stand-in for a single-byte code page that knows ASCII only.
class AsciiCharset final : public LogCharset {
  public:
    explicit AsciiCharset(bool Utf8) : Utf8_(Utf8) {}
    bool IsUtf8() const override { return Utf8_; }
    // Maps each UTF-16 unit below 0x80 to its byte and every other unit to '?', so a result shows
    // whether the text went through Encode.
    std::string Encode(std::u16string_view Text) const override {
        std::string Out;
        for (const char16_t Unit : Text) {
            Out.push_back(Unit < 0x80 ? static_cast<char>(Unit) : '?');
        }
        return Out;
    }

  private:
    bool Utf8_;
};

TEST(EncodeLogFile, WritesCrLfWithAMarkOnlyForUtf8) {
    const std::u16string Text = u"a\n\u00e9\r\n";
    // With IsUtf8 true the output is the UTF-8 byte order mark followed by the text in UTF-8, not
    // Encode's output: é gives two bytes, not '?'. A lone \n and an existing \r\n both end up as a
    // single \r\n.
    EXPECT_EQ(EncodeLogFile(Text, AsciiCharset(true)),
              "\xEF\xBB\xBF"
              "a\r\n\xC3\xA9\r\n");
    EXPECT_EQ(EncodeLogFile(Text, AsciiCharset(false)), "a\r\n?\r\n");
    EXPECT_EQ(EncodeLogFile(u"", AsciiCharset(true)), "\xEF\xBB\xBF");
}

TEST(LogFilePath, AppendsTheSeparatorAndTheName) {
    EXPECT_EQ(LogFilePath("/home/user/roms"), "/home/user/roms/log.txt");
    EXPECT_EQ(LogFilePath("/"), "/log.txt");
    // With '\\' as separator, a folder that already ends in a backslash still gets another one,
    // unlike "/", which is not doubled.
    EXPECT_EQ(LogFilePath("C:\\", '\\'), "C:\\\\log.txt");
    EXPECT_EQ(LogFilePath("C:\\roms", '\\'), "C:\\roms\\log.txt");
}

// Sets one environment variable for the lifetime of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* Name, const char* Value) : Name_(Name) {
        // The old value is kept so that the destructor can restore it, or remove the variable if
        // there was none.
        if (const char* Old = std::getenv(Name)) {
            Old_ = Old;
            HadOld_ = true;
        }
        ::setenv(Name, Value, 1);
    }
    ~ScopedEnvironment() {
        if (HadOld_) {
            ::setenv(Name_, Old_.c_str(), 1);
        } else {
            ::unsetenv(Name_);
        }
    }

  private:
    const char* Name_;
    std::string Old_;
    bool HadOld_ = false;
};

TEST(SystemLogCharset, FollowsTheLocaleOfTheEnvironment) {
    {
        const ScopedEnvironment Locale("LC_ALL", "C.UTF-8");
        EXPECT_TRUE(SystemLogCharset().IsUtf8());
    }
    const ScopedEnvironment Locale("LC_ALL", "C");
    EXPECT_FALSE(SystemLogCharset().IsUtf8());
    // Under the C locale each character outside ASCII is written as '?', and the rest passes
    // through unchanged.
    EXPECT_EQ(SystemLogCharset().Encode(u"File name: \u6f22.img\r\n"), "File name: ?.img\r\n");
}

TEST(WriteNewFile, ReplacesAWholeExistingFile) {
    const TempDir Dir;
    const std::string Path = Dir.File("log.txt");
    WriteNewFile(Path, "a much longer first log\r\n");
    WriteNewFile(Path, "short\r\n");
    EXPECT_EQ(ReadBytes(Path), "short\r\n");
}

TEST(WriteNewFile, FailedCreateLeavesTheOldFileUntouched) {
    const TempDir Dir;
    const std::string Path = Dir.File("log.txt");
    WriteBytes(Path, "old log\r\n");
    {
        // Another program holds the file while it is written.
        const int Holder = ::open(Path.c_str(), O_RDONLY);
        // While this lock is held, WriteNewFile must fail with FileCreateError rather than replace
        // the file under its holder.
        ASSERT_EQ(::flock(Holder, LOCK_EX), 0);
        EXPECT_THROW(WriteNewFile(Path, "new"), FileCreateError);
        ::close(Holder);
    }
    EXPECT_EQ(ReadBytes(Path), "old log\r\n");
    {
        // A record lock (fcntl, lockf, OFD) holds it as well as flock does.
        const int Holder = ::open(Path.c_str(), O_RDONLY);
        struct flock Range {};
        Range.l_type = F_RDLCK;
        // A zero-initialised range, whose length is 0, covers the whole file, and its l_pid of
        // zero is what an open file description lock requires.
        ASSERT_EQ(::fcntl(Holder, F_OFD_SETLK, &Range), 0);
        EXPECT_EQ(test::ErrorMessage<FileCreateError>([&] { WriteNewFile(Path, "new"); }),
                  "Cannot create file \"" + Path + "\". " + InUseText);
        ::close(Holder);
    }
    // A log.txt whose mode grants no write stays, for root too.
    std::filesystem::permissions(Path, std::filesystem::perms::owner_read);
    EXPECT_EQ(test::ErrorMessage<FileCreateError>([&] { WriteNewFile(Path, "new"); }),
              "Cannot create file \"" + Path + "\". Permission denied");
    EXPECT_EQ(ReadBytes(Path), "old log\r\n");

    const std::string Missing = Dir.File("gone/log.txt");
    EXPECT_EQ(test::ErrorMessage<FileCreateError>([&] { WriteNewFile(Missing, "new"); }),
              "Cannot create file \"" + Missing + "\". No such file or directory");
    std::filesystem::create_directory(Dir.File("folder"));
    EXPECT_THROW(WriteNewFile(Dir.File("folder"), "new"), FileCreateError);
}

// Whatever stands at log.txt, the save changes no other file, never blocks, and either puts a
// whole new log.txt there or leaves the folder as it was.
TEST(WriteNewFile, ChangesNoFileButLogTxtAndNeverBlocks) {
    const TempDir Dir;
    const std::string Path = Dir.File("log.txt");
    const std::string Other = Dir.File("other.txt");

    WriteBytes(Other, "precious\n");
    std::filesystem::create_symlink(Other, Path);
    // The link itself is replaced rather than written through: log.txt becomes a regular file and
    // the link's target keeps its bytes.
    WriteNewFile(Path, "new log\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(Path));
    EXPECT_EQ(ReadBytes(Path), "new log\r\n");
    EXPECT_EQ(ReadBytes(Other), "precious\n");

    std::filesystem::remove(Path);
    std::filesystem::create_hard_link(Other, Path);
    // Both names share one inode, so writing in place would change other.txt too; because
    // other.txt keeps its bytes, the log must be a new file put under the name.
    WriteNewFile(Path, "new log\r\n");
    EXPECT_EQ(ReadBytes(Path), "new log\r\n");
    EXPECT_EQ(ReadBytes(Other), "precious\n");

    std::filesystem::remove(Path);
    ASSERT_EQ(::mkfifo(Path.c_str(), 0666), 0);
    // It would hang if it opened the FIFO.
    EXPECT_EQ(test::ErrorMessage<FileCreateError>([&] { WriteNewFile(Path, "new log\r\n"); }),
              "Cannot create file \"" + Path + "\". Not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(Path));
    std::filesystem::remove(Path);
    std::filesystem::create_directory(Path);
    // After this case only other.txt and the directory at log.txt remain, which the count of two
    // checks.
    EXPECT_THROW(WriteNewFile(Path, "new log\r\n"), FileCreateError);
    // No temporary file stays behind after any of it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

// Attempt's result, run as an unprivileged user when the tests run as root (whom no folder's
// mode stops).
std::string AsUnprivilegedUser(const std::function<std::string()>& Attempt) {
    if (::geteuid() != 0) {
        return Attempt();
    }
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return "no pipe";
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        const uid_t Nobody = 65534;
        // The group is changed first, because once the user id is dropped the process may no
        // longer change its group.
        const std::string Result =
            ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 ? Attempt() : "setuid failed";
        (void)!::write(Pipe[1], Result.data(), Result.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    // The child's result comes back through the pipe as raw bytes; the parent reads until the
    // child's end closes and then reaps it.
    std::string Result = test::ReadToEnd(Pipe[0]);
    ::waitpid(Child, nullptr, 0);
    return Result;
}

TEST(WriteNewFile, AFolderThatCannotBeWrittenKeepsTheOldLog) {
    const TempDir Dir;
    const std::string Path = Dir.File("log.txt");
    WriteBytes(Path, "old log\r\n");
    namespace fs = std::filesystem;
    // The folder keeps read and search rights but has no write bit, so no entry in it can be
    // created, removed or renamed.
    fs::permissions(Dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const std::string Message = AsUnprivilegedUser([&Path] {
        return test::ErrorMessage<FileCreateError>([&Path] { WriteNewFile(Path, "new"); })
            .value_or("no error");
    });
    // Write permission is given back before the expectations, whatever the child reported.
    fs::permissions(Dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(Message, "Cannot create file \"" + Path + "\". Permission denied");
    EXPECT_EQ(ReadBytes(Path), "old log\r\n");
}

TEST(CurrentDirectory, NamesARemovedDirectoryByItsFormerPath) {
    const std::filesystem::path Start = std::filesystem::current_path();
    const TempDir Dir;
    const std::filesystem::path Removed = Dir.Path() / "removed";
    std::filesystem::create_directory(Removed);
    std::filesystem::current_path(Removed);
    EXPECT_EQ(CurrentDirectory(), Removed.string());
    std::filesystem::remove(Removed);
    EXPECT_EQ(CurrentDirectory(), Removed.string());
    // This restore runs even after a failed expectation above, since EXPECT does not return early.
    std::filesystem::current_path(Start);
}

}  // namespace
}  // namespace quorvex
