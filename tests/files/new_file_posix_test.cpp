// New files on POSIX file systems, through the system-call seam: a set of files is written
// all or none, nothing is left behind, and nothing that must stay is replaced. Each test runs
// with files that have no name until they are whole (where the file system has them) and with
// named temporaries, as on file systems without them. (log.txt is tested with the log.)
#include "files/new_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "testing/error_message.h"
#include "testing/faulty_system_posix.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::SystemCall;

class NewFilesTest : public ::testing::TestWithParam<bool> {
  protected:
    NewFilesTest() {
        test::WriteBytes(Hi, "old hi");
        test::WriteBytes(Lo, "old lo");
    }

    bool Unnamed() const { return GetParam(); }

    // Without unnamed files the O_TMPFILE open fails as it does where the system lacks them.
    void Inject(std::function<int(const SystemCall&)> Fault) {
        Calls.Fault = [this, Fault](const SystemCall& Call) {
            return !Unnamed() && test::OpensUnnamed(Call) ? EOPNOTSUPP : Fault(Call);
        };
    }

    // The two new chips, or the message of the error that stopped them.
    std::string WriteBoth(ExistingFile IfExists = ExistingFile::Replace) {
        const std::string NewHi = "new hi", NewLo = "new lo";
        const std::vector<NewFile> Files{{Hi, AsBytes(NewHi)}, {Lo, AsBytes(NewLo)}};
        return test::ErrorMessage([&] { WriteNewFiles(Files, IfExists); }).value_or("");
    }

    std::set<std::string> Names() const { return test::FileNames(Dir.Path()); }

    void ExpectOldSetWhole() const {
        EXPECT_EQ(ReadBytes(Hi), "old hi");
        EXPECT_EQ(ReadBytes(Lo), "old lo");
        EXPECT_EQ(Names(), (std::set<std::string>{"a_hi.bin", "a_lo.bin"}));
    }

    // How a temporary takes the name of Path: a link of the unnamed file, or a rename.
    std::string Naming(const std::string& Path) const {
        return (Unnamed() ? "link " : "rename ") + Path;
    }

    test::TempDir Dir;
    std::string Hi = Dir.File("a_hi.bin"), Lo = Dir.File("a_lo.bin");
    test::FaultySystemCalls Calls;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, NewFilesTest, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Unnamed" : "Named"; });

// Fails the Nth call (from 1) named Name.
std::function<int(const SystemCall&)> FailNth(std::string Name, int N, int Error) {
    return [Name, N, Error, Seen = 0](const SystemCall& Call) mutable {
        return Call.Name == Name && ++Seen == N ? Error : 0;
    };
}

TEST_P(NewFilesTest, AFailureBeforeTheNamesLeavesTheOldSetWholeAndNoTemporary) {
    const struct {
        const char* What;
        std::function<int(const SystemCall&)> Fault;
        std::size_t WriteLimit;
        std::string Message;
    } Cases[] = {
        {"a full disk at the second chip", FailNth("write", 2, ENOSPC), SIZE_MAX,
         "Cannot create file \"" + Lo + "\". No space left on device"},
        {"a write that takes nothing", FailNth("write", 0, 0), 0,
         "Cannot create file \"" + Hi + "\". Input/output error"},
        {"a failed flush of the second chip", FailNth("fsync", 2, EIO), SIZE_MAX,
         "Cannot create file \"" + Lo + "\". Input/output error"},
        {"the first name refused", FailNth(Unnamed() ? "link" : "rename", 1, EACCES), SIZE_MAX,
         "Cannot create file \"" + Hi + "\". Permission denied"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Inject(Case.Fault);
        Calls.WriteLimit = Case.WriteLimit;
        EXPECT_EQ(WriteBoth(), Case.Message);
        ExpectOldSetWhole();
    }
}

TEST_P(NewFilesTest, ShortWritesAreContinuedAndTheFilesFlushedBeforeTheirNamesAndFoldersAfter) {
    fs::remove(Hi);
    fs::remove(Lo);
    Inject([](const SystemCall&) { return 0; });
    Calls.WriteLimit = 2;
    EXPECT_EQ(WriteBoth(ExistingFile::Keep), "");
    EXPECT_EQ(ReadBytes(Hi), "new hi");
    EXPECT_EQ(ReadBytes(Lo), "new lo");
    EXPECT_EQ(Names(), (std::set<std::string>{"a_hi.bin", "a_lo.bin"}));
    // Both files are on the disk before either takes its name, and the folder after both.
    EXPECT_TRUE(Calls.Before("fsync file", Naming(Hi)));
    EXPECT_FALSE(Calls.Before(Naming(Hi), "fsync file"));
    EXPECT_TRUE(Calls.Before(Naming(Lo), "fsync folder"));
}

// A run cut while its files took their names, rerun: with Keep, a file that holds exactly its
// bytes is taken as written and left as it is, the rest is written, and a temporary that the cut
// left goes. Anything else at a name is still refused, a link to the same bytes too.
TEST_P(NewFilesTest, KeepTakesAFileThatHoldsItsBytesAlreadyAsWritten) {
    Inject([](const SystemCall&) { return 0; });
    const std::string Bytes = "new hi";
    const struct {
        const char* What;
        std::function<void()> Make;
        std::string Effect, Message;
    } Cases[] = {
        {"the same bytes", [&] { test::WriteBytes(Hi, Bytes); }, "there already", ""},
        {"other bytes of the same size", [&] { test::WriteBytes(Hi, "NEW HI"); },
         "replacing the file there", "Cannot create file \"" + Hi + "\". File exists"},
        {"a link to the same bytes",
         [&] {
             test::WriteBytes(Dir.File("elsewhere"), Bytes);
             fs::create_symlink(Dir.File("elsewhere"), Hi);
         },
         "replacing the file there", "Cannot create file \"" + Hi + "\". File exists"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        fs::remove(Hi);
        fs::remove(Lo);
        fs::remove(Dir.File("elsewhere"));
        Case.Make();
        test::WriteBytes(Dir.File(".quorvex-cut0run1left"), "new l");
        struct stat Before {};
        ::lstat(Hi.c_str(), &Before);
        EXPECT_EQ(NewFileEffect(Hi, AsBytes(Bytes), ExistingFile::Keep),
                  " (6 bytes, " + Case.Effect + ")");
        EXPECT_EQ(WriteBoth(ExistingFile::Keep), Case.Message);
        struct stat After {};
        ::lstat(Hi.c_str(), &After);
        EXPECT_EQ(After.st_ino, Before.st_ino);
        EXPECT_EQ(After.st_ctim.tv_nsec, Before.st_ctim.tv_nsec);
        EXPECT_EQ(fs::exists(Lo), Case.Message.empty());
        EXPECT_FALSE(fs::exists(Dir.File(".quorvex-cut0run1left")));
    }
    EXPECT_EQ(NewFileEffect(Hi, AsBytes(Bytes), ExistingFile::Replace),
              " (6 bytes, replacing the file there)");
    EXPECT_EQ(NewFileEffect(Lo, AsBytes(Bytes), ExistingFile::Keep), " (6 bytes, new)");
}

TEST_P(NewFilesTest, APublishThatFailsPartWaySaysWhichFilesAreNew) {
    Inject([this](const SystemCall& Call) {
        // Replacing, an unnamed file too takes its name by a rename from a hidden one.
        return Call.Name == "rename" && Call.Path == Lo ? EIO : 0;
    });
    EXPECT_EQ(WriteBoth(),
              "Cannot create file \"" + Lo + "\". Input/output error. New already: " + Hi);
    EXPECT_EQ(ReadBytes(Hi), "new hi");
    EXPECT_EQ(ReadBytes(Lo), "old lo");
    EXPECT_EQ(Names(), (std::set<std::string>{"a_hi.bin", "a_lo.bin"}));
}

TEST_P(NewFilesTest, AFileThatAppearsBetweenTheCheckAndTheNameIsNotReplaced) {
    fs::remove(Hi);
    fs::remove(Lo);
    Inject([this](const SystemCall& Call) {
        if (Call.Path == Lo && (Call.Name == "link" || Call.Name == "rename")) {
            test::WriteBytes(Lo, "theirs");
        }
        return 0;
    });
    // The set takes none of its names: the one it had taken is free again.
    EXPECT_EQ(WriteBoth(ExistingFile::Keep), "Cannot create file \"" + Lo + "\". File exists");
    EXPECT_EQ(ReadBytes(Lo), "theirs");
    EXPECT_EQ(Names(), (std::set<std::string>{"a_lo.bin"}));
}

TEST_P(NewFilesTest, NewFilesHaveEveryPermissionLessTheUmask) {
    Inject([](const SystemCall&) { return 0; });
    for (const mode_t Mask : {mode_t{0}, mode_t{027}}) {
        fs::remove(Hi);
        fs::remove(Lo);
        const mode_t Saved = ::umask(Mask);
        EXPECT_EQ(WriteBoth(), "");
        ::umask(Saved);
        struct stat Status {};
        ASSERT_EQ(::stat(Lo.c_str(), &Status), 0);
        EXPECT_EQ(Status.st_mode & 07777, 0666 & ~Mask);
    }
}

// Where the file system has no rename that refuses to replace, the name comes by a second link
// and the first one's removal: when that removal fails, the link is taken back and the write
// fails, so that no file keeps two names and the set takes none.
TEST_P(NewFilesTest, AFailedRemovalAfterTheLinkIsReportedAndLeavesNoSecondName) {
    fs::remove(Hi);
    fs::remove(Lo);
    Calls.WithoutRenameNoReplace = true;
    Inject(FailNth("unlink", 1, EIO));
    const std::string Message = WriteBoth(ExistingFile::Keep);
    if (Unnamed()) {  // an unnamed file is linked to its name directly
        EXPECT_EQ(Message, "");
        return;
    }
    EXPECT_EQ(Message, "Cannot create file \"" + Hi + "\". Input/output error");
    EXPECT_TRUE(Names().empty()) << Names().size();
}

TEST_P(NewFilesTest, AFolderThatCannotReachTheDiskIsNamed) {
    Inject([](const SystemCall& Call) {
        return Call.Name == "fsync" && Call.Path == "folder" ? EIO : 0;
    });
    EXPECT_EQ(WriteBoth(),
              "Stream write error: the folder \"" + Dir.Path().string() + "\": Input/output error");
}

TEST_P(NewFilesTest, ANameOf255BytesWorks) {
    Inject([](const SystemCall&) { return 0; });
    const std::string Long = Dir.File(std::string(251, 'n') + ".bin");
    for (const ExistingFile IfExists : {ExistingFile::Keep, ExistingFile::Replace}) {
        EXPECT_NO_THROW(WriteNewFile(Long, AsBytes("chip"), IfExists));
        EXPECT_EQ(ReadBytes(Long), "chip");
    }
    EXPECT_EQ(Names().size(), 3u);
}

// Started with standard output closed, as cron may start it: a new file never takes descriptor
// 1, where output meant for the terminal would land in it.
TEST_P(NewFilesTest, ANewFileStaysOffTheStandardDescriptors) {
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(STDOUT_FILENO);
        Inject([](const SystemCall& Call) {
            if (Call.Name == "fsync") {
                (void)!::write(STDOUT_FILENO, "leak", 4);
            }
            return 0;
        });
        ::_exit(WriteBoth().empty() ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(ReadBytes(Hi), "new hi");
    EXPECT_EQ(ReadBytes(Lo), "new lo");
}

// A signal while the files are written removes the temporaries and leaves the old set; one
// while they take their names waits until all have them.
TEST_P(NewFilesTest, AnEndingSignalLeavesAWholeSetAndNoTemporary) {
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool WhileNaming : {false, true}) {
            SCOPED_TRACE(std::to_string(Signal) +
                         (WhileNaming ? " while naming" : " while writing"));
            test::WriteBytes(Hi, "old hi");
            test::WriteBytes(Lo, "old lo");
            const pid_t Child = ::fork();
            if (Child == 0) {
                const std::string At = WhileNaming ? "rename" : "fsync";
                Inject([&](const SystemCall& Call) {
                    if (Call.Name == At) {
                        ::raise(Signal);
                    }
                    return 0;
                });
                WriteBoth();
                ::_exit(0);
            }
            int Status = 0;
            ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
            EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal);
            if (WhileNaming) {
                EXPECT_EQ(ReadBytes(Hi), "new hi");
                EXPECT_EQ(ReadBytes(Lo), "new lo");
                EXPECT_EQ(Names(), (std::set<std::string>{"a_hi.bin", "a_lo.bin"}));
            } else {
                ExpectOldSetWhole();
            }
        }
    }
}

class TargetTest : public ::testing::Test {
  protected:
    std::string Refusal(const std::string& Path) {
        const std::string Other = Dir.File("other.bin");
        const std::vector<NewFile> Files{{Other, AsBytes("new")}, {Path, AsBytes("new")}};
        const std::string Message = test::ErrorMessage<FileCreateError>([&] {
                                        WriteNewFiles(Files, ExistingFile::Replace);
                                    }).value_or("");
        EXPECT_FALSE(fs::exists(Other)) << "nothing is written when one target is refused";
        return Message;
    }

    test::TempDir Dir;
};

TEST_F(TargetTest, AHeldFileAFolderAFifoAndAFileWithoutWriteAreNotReplaced) {
    const std::string Path = Dir.File("a_lo.bin");
    const std::string InUse = "Cannot create file \"" + Path + "\". " + InUseText;
    test::WriteBytes(Path, "old");
    for (const int Lock : {LOCK_EX, F_OFD_SETLK}) {
        const int Other = ::open(Path.c_str(), O_RDWR);
        struct flock Range {};
        Range.l_type = F_RDLCK;
        ASSERT_EQ(Lock == LOCK_EX ? ::flock(Other, LOCK_SH) : ::fcntl(Other, F_OFD_SETLK, &Range),
                  0);
        EXPECT_EQ(Refusal(Path), InUse);
        ::close(Other);
    }
    // lockf's lock belongs to a process, so another process holds it.
    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Other = ::open(Path.c_str(), O_RDWR);
        if (Other < 0 || ::lockf(Other, F_LOCK, 0) != 0 || ::write(Ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    char Byte = 0;
    ASSERT_EQ(::read(Ready[0], &Byte, 1), 1);
    EXPECT_EQ(Refusal(Path), InUse);
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    ::close(Ready[0]);
    ::close(Ready[1]);

    // Refused for root too, who may write any file.
    fs::permissions(Path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Refusal(Path), "Cannot create file \"" + Path + "\". Permission denied");
    EXPECT_EQ(ReadBytes(Path), "old");
    fs::remove(Path);

    ASSERT_EQ(::mkfifo(Path.c_str(), 0666), 0);
    EXPECT_EQ(Refusal(Path), "Cannot create file \"" + Path + "\". Not a regular file");
    fs::remove(Path);
    fs::create_directory(Path);
    EXPECT_EQ(Refusal(Path), "Cannot create file \"" + Path + "\". Is a directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(TargetTest, OneNameTwiceIsRefusedBeforeAnythingIsWritten) {
    const std::string Path = Dir.File("a_hi.bin");
    const std::vector<NewFile> Twice{{Path, AsBytes("one")}, {Path, AsBytes("two")}};
    EXPECT_EQ(
        test::ErrorMessage<FileCreateError>([&] { WriteNewFiles(Twice, ExistingFile::Replace); }),
        "Cannot create file \"" + Path + "\". The name is given twice in one run");
    EXPECT_FALSE(fs::exists(Path));
}

TEST(WriteNewFile, KeepRefusesAnythingAtThePathAndLeavesItAsItWas) {
    const test::TempDir Dir;
    const std::string Path = Dir.File("tos_hi.bin");
    WriteNewFile(Path, "new", ExistingFile::Keep);
    EXPECT_EQ(ReadBytes(Path), "new");
    EXPECT_THROW(WriteNewFile(Path, "newer", ExistingFile::Keep), FileCreateError);
    EXPECT_EQ(ReadBytes(Path), "new");

    // A link that leads nowhere is taken too: writing through it would create its target.
    const std::string Dangling = Dir.File("tos_lo.bin");
    fs::create_symlink(Dir.File("elsewhere.bin"), Dangling);
    EXPECT_EQ(test::ErrorMessage<FileCreateError>(
                  [&] { WriteNewFile(Dangling, "new", ExistingFile::Keep); }),
              "Cannot create file \"" + Dangling + "\". File exists");
    EXPECT_TRUE(fs::is_symlink(Dangling));
    EXPECT_FALSE(fs::exists(Dir.File("elsewhere.bin")));
    EXPECT_TRUE(NameIsTaken(Dangling));
    EXPECT_FALSE(NameIsTaken(Dir.File("elsewhere.bin")));

    fs::create_directory(Dir.File("folder.bin"));
    EXPECT_THROW(WriteNewFile(Dir.File("folder.bin"), "new", ExistingFile::Keep), FileCreateError);
    // Nothing but the three names: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// What a killed run left (SIGKILL leaves a named temporary, or one that was about to replace
// its target) goes with the next write into the folder; a running write's temporary, held
// with its flock, and names that are not Quorvex's own stay.
TEST(LeftOverTemporaries, TheNextWriteIntoTheFolderRemovesThem) {
    const test::TempDir Dir;
    for (const char* Name : {".quorvex-abcdefg1", ".quorvex-abcdefg2", ".quorvex-ABCDEFG3",
                             ".quorvex-abc", ".hiddenfile12345"}) {
        test::WriteBytes(Dir.File(Name), "x");
    }
    const int Running = ::open(Dir.File(".quorvex-abcdefg2").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(Running, LOCK_EX), 0);
    WriteNewFile(Dir.File("out.bin"), std::string_view("new"), ExistingFile::Keep);
    ::close(Running);
    EXPECT_EQ(test::FileNames(Dir.Path()),
              (std::set<std::string>{".hiddenfile12345", ".quorvex-ABCDEFG3", ".quorvex-abc",
                                     ".quorvex-abcdefg2", "out.bin"}));
}

}  // namespace
}  // namespace quorvex
