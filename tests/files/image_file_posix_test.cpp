// Real files through the POSIX file module: opening, locking, sizes and the repair on disk.
#include "files/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/check/process.h"
#include "engine/chips/chips.h"
#include "files/file_checks.h"
#include "testing/error_message.h"
#include "testing/faulty_system_posix.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"
#include "testing/temp_files.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class ImageFileTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& Name, const Bytes& Content) {
        return test::WriteImage(Dir, Name, Content);
    }
    static Bytes Read(const std::string& Path) { return test::ReadImage(Path); }

    // The message of the error that ends ProcessFile, and the lines it logged.
    static std::string Fail(const std::string& Path, test::RecordingLog& Log,
                            RepairMode Mode = RepairMode::Repair) {
        return test::ErrorMessage([&] { ProcessFile(Path, Log, Mode); }).value_or("");
    }

    test::TempDir Dir;
};

TEST_F(ImageFileTest, OpenFailuresNameThePathAndTheSystemsReason) {
    const std::string Missing = Dir.File("missing.img");
    const std::string Folder = Dir.File("folder.img");
    fs::create_directory(Folder);
    for (const RepairMode Mode : {RepairMode::Repair, RepairMode::CheckOnly}) {
        test::RecordingLog Log;
        EXPECT_EQ(Fail(Missing, Log, Mode),
                  "Cannot open file \"" + Missing + "\". No such file or directory");
        EXPECT_EQ(Fail(Folder, Log, Mode), "Cannot open file \"" + Folder + "\". Is a directory");
        EXPECT_TRUE(Log.Lines.empty());
    }
}

// Another program's lock of either kind: flock, or a POSIX record lock as lockf and fcntl take.
TEST_F(ImageFileTest, AFileLockedByAnotherProgramIsInUse) {
    const std::string Path = Write("tos.img", test::MakeImage({.WrongSums = 1}));
    const std::string InUse =
        "Cannot open file \"" + Path + "\". The file is in use by another program";
    for (const bool RecordLock : {false, true}) {
        const int Other = ::open(Path.c_str(), O_RDWR);
        if (RecordLock) {
            struct flock Range {};
            Range.l_type = F_RDLCK;
            ASSERT_EQ(::fcntl(Other, F_OFD_SETLK, &Range), 0);
        } else {
            ASSERT_EQ(::flock(Other, LOCK_SH), 0);
        }
        test::RecordingLog Log;
        EXPECT_EQ(Fail(Path, Log), InUse);
        EXPECT_TRUE(Log.Lines.empty());
        // Inspecting shares the lock with other readers.
        EXPECT_EQ(ProcessFile(Path, Log, RepairMode::CheckOnly), CheckOutcome::SumsWrong);
        ::close(Other);
    }
    // A process-associated lock (lockf) is held by another process, as it would be in practice.
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Other = ::open(Path.c_str(), O_RDWR);
        if (Other < 0 || ::lockf(Other, F_LOCK, 0) != 0) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    test::RecordingLog Log;
    std::string Outcome;
    for (int Try = 0; Try < 200 && Outcome != InUse; ++Try) {  // until the child holds it
        Outcome = Fail(Path, Log);
        ::usleep(10000);
    }
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    EXPECT_EQ(Outcome, InUse);
    EXPECT_EQ(Fail(Path, Log), "");
}

TEST_F(ImageFileTest, TwoGibibyteFileIsARangeError) {
    const std::string Path = Write("huge.img", {});
    fs::resize_file(Path, std::uintmax_t{1} << 31);
    test::RecordingLog Log;
    EXPECT_EQ(Fail(Path, Log), "Range check error");
    EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(ImageFileTest, RepairPatchesTheFileInPlaceAndARightFileIsNotWritten) {
    const Bytes Right = test::MakeImage({.Kind = test::Layout::StBook, .Swapped = true});
    const std::string Path =
        Write("tos.img",
              test::MakeImage({.Kind = test::Layout::StBook, .Swapped = true, .WrongSums = 1}));
    test::RecordingLog Log;
    EXPECT_EQ(ProcessFile(Path, Log, RepairMode::Repair, Reading::AsStBook),
              CheckOutcome::SumsRepaired);
    EXPECT_EQ(Log.Lines[1], "File name: tos.img");
    EXPECT_EQ(Read(Path), Right);

    const auto Stamp = fs::last_write_time(Path);
    fs::last_write_time(Path, Stamp - std::chrono::hours(1));
    EXPECT_EQ(ProcessFile(Path, Log), CheckOutcome::SumsCorrect);
    EXPECT_EQ(fs::last_write_time(Path), Stamp - std::chrono::hours(1));
}

TEST_F(ImageFileTest, CheckOnlyOpensReadOnlyFilesAndNeverWrites) {
    const Bytes Wrong = test::MakeImage({.Kind = test::Layout::TwoLane, .WrongSums = 0b01});
    const std::string Path = Write("tos.img", Wrong);
    fs::permissions(Path, fs::perms::owner_read);
    test::RecordingLog Log;
    EXPECT_EQ(ProcessFile(Path, Log, RepairMode::CheckOnly), CheckOutcome::SumsWrong);
    EXPECT_EQ(Read(Path), Wrong);
    // Refused for repair even for root, who may open any file for writing.
    EXPECT_EQ(Fail(Path, Log), "Cannot open file \"" + Path + "\". Permission denied");
    EXPECT_EQ(Read(Path), Wrong);
}

TEST_F(ImageFileTest, TheRepairIsOnTheDiskBeforeItsSuccessLine) {
    const std::string Path = Write("tos.img", test::MakeImage({.WrongSums = 1}));
    test::FaultySystemCalls Calls;
    Calls.Fault = [](const test::SystemCall& Call) { return Call.Name == "fsync" ? EIO : 0; };
    test::RecordingLog Log;
    EXPECT_EQ(Fail(Path, Log), "Stream write error: Input/output error");
    EXPECT_EQ(Log.Lines.back(), "CRC mismatch! Fixing...");
    Calls.Fault = [](const test::SystemCall&) { return 0; };
    EXPECT_EQ(ProcessFile(Path, Log), CheckOutcome::SumsCorrect);
}

// Another program that ignores the locks truncates a file, or writes it anew, after the check
// read it: the repair writes nothing, so that a truncated file does not grow back with a hole
// and no file is given sums of bytes it no longer holds; in a chip set, no chip is written.
TEST_F(ImageFileTest, AFileThatChangedAfterItWasReadIsNotWritten) {
    const Bytes Wrong = test::MakeImage({.Kind = test::Layout::FourLane, .WrongSums = 0b1001});
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> Changes{
        {"truncated", [](const std::string& Path) { fs::resize_file(Path, 4096); }},
        {"written anew",
         [](const std::string& Path) {
             Bytes Other = test::ReadImage(Path);
             Other[0] ^= 1;
             test::WriteBytes(Path, Other);
             fs::last_write_time(Path, fs::last_write_time(Path) + std::chrono::seconds(1));
         }},
    };
    for (const bool Chips : {false, true}) {
        for (const auto& [Name, Change] : Changes) {
            const std::string Case = std::string(Chips ? "chip set, " : "image, ") + Name;
            std::vector<std::string> Paths;
            std::vector<Bytes> Before{Wrong};
            if (Chips) {
                Before = SplitChips(Wrong, 4);
                for (std::size_t K = 0; K < Before.size(); ++K) {
                    Paths.push_back(Write("tos_" + std::to_string(K) + ".bin", Before[K]));
                }
            } else {
                Paths.push_back(Write("tos.img", Wrong));
            }
            Before.back().clear();
            test::FaultySystemCalls Calls;
            bool BytesRead = false;
            // The first look at a file after the bytes were read is the one before the writes.
            Calls.Fault = [&](const test::SystemCall& Call) {
                if (Call.Name == "pread") {
                    BytesRead = true;
                } else if (Call.Name == "fstat" && std::exchange(BytesRead, false)) {
                    Change(Paths.back());
                    Before.back() = test::ReadImage(Paths.back());
                }
                return 0;
            };
            test::RecordingLog Log;
            EXPECT_EQ(test::ErrorMessage([&] {
                          Chips ? ProcessChipSet(Paths, Log) : ProcessFile(Paths[0], Log);
                      }).value_or(""),
                      "The file changed while it was being checked")
                << Case;
            EXPECT_TRUE(std::none_of(Calls.Log.begin(), Calls.Log.end(), [](const auto& Call) {
                return Call.Name == "pwrite";
            })) << Case;
            for (std::size_t K = 0; K < Paths.size(); ++K) {
                EXPECT_EQ(Read(Paths[K]), Before[K]) << Case << ", file " << K;
            }
        }
    }
}

// The five ways in which another program puts other bytes at an image's name, each a shell
// command run in the image's folder: the image is x.img, a copy of it with the same bytes is
// copy.img, and changed.img differs from it in one byte that no sum covers, its time set to
// x.img's. The first two leave the opened file as it was and give the name to another, the
// other three write the opened file anew and give it back its time.
struct OtherWriter {
    const char* Name;
    const char* Command;
    bool NewFile;  // whether the name leads to another file afterwards
};

const std::vector<OtherWriter>& OtherWriters() {
    static const std::vector<OtherWriter> Writers{
        {"mv over it", "mv copy.img x.img", true},
        {"rm and a new file", "rm x.img && cat copy.img > x.img", true},
        {"tar --overwrite", "tar -xf changed.tar --overwrite", false},
        {"cp -p", "cp -p changed.img x.img", false},
        {"a same-size overwrite and touch -r",
         "dd if=changed.img of=x.img conv=notrunc status=none && touch -r stamp x.img", false},
    };
    return Writers;
}

// What OtherWriters' commands take, beside x.img, which holds Image: the bytes that each leaves
// at the name. kept.img stays a name of the opened file.
Bytes PrepareOtherWriters(const test::TempDir& Dir, const Bytes& Image) {
    Bytes Changed = Image;
    Changed[1000] ^= 0x5A;
    test::WriteBytes(Dir.File("x.img"), Image);
    test::WriteBytes(Dir.File("copy.img"), Image);
    fs::create_directories(Dir.File("tar"));
    test::WriteBytes(Dir.File("tar/x.img"), Changed);
    test::WriteBytes(Dir.File("changed.img"), Changed);
    fs::create_hard_link(Dir.File("x.img"), Dir.File("kept.img"));
    const std::string In = "cd '" + Dir.Path().string() + "' && ";
    // A whole second, as an archive keeps it.
    EXPECT_EQ(
        std::system(
            (In +
             "touch -d @1700000000 x.img && touch -r x.img changed.img tar/x.img && touch stamp && "
             "touch -r x.img stamp && tar -cf changed.tar -C tar x.img")
                .c_str()),
        0);
    return Changed;
}

void RunOtherWriter(const test::TempDir& Dir, const OtherWriter& Writer) {
    // Where the clock that stamps files steps in ticks, one has passed since the read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string Command = "cd '" + Dir.Path().string() + "' && " + Writer.Command;
    EXPECT_EQ(std::system(Command.c_str()), 0) << Writer.Name;
}

// Between the read and the first write, or between two regions of the writes, another program
// puts other bytes at the name in each of the five ways: nothing more is written, what went in
// is taken back from the opened file, and the run says that the file changed. The file at the
// name holds exactly what the other program put there.
TEST(ImageFileChanged, AnImageThatAnotherProgramReplacedMeanwhileIsNotWritten) {
    const test::HeaderFields German{.Conf = 0x0003};
    Bytes Doubled = test::MakeImage({.Kind = test::Layout::TwoLane, .Header = German});
    Doubled.insert(Doubled.end(), Doubled.begin(), Doubled.end());
    for (const bool BetweenRegions : {false, true}) {
        for (const OtherWriter& Writer : OtherWriters()) {
            const std::string Case =
                std::string(Writer.Name) + (BetweenRegions ? ", between two regions" : "");
            const test::TempDir Dir;
            const Bytes Image =
                BetweenRegions
                    ? Doubled
                    : test::MakeImage({.Kind = test::Layout::TwoLane, .WrongSums = 0b11});
            const Bytes Changed = PrepareOtherWriters(Dir, Image);
            const std::string Path = Dir.File("x.img");
            test::FaultySystemCalls Calls;
            bool BytesRead = false, Done = false;
            // The first look at the file after its bytes were read is the one before the
            // writes; the first flush of the file is the one between two regions.
            Calls.Fault = [&](const test::SystemCall& Call) {
                if (Call.Name == "pread") {
                    BytesRead = true;
                } else if (!Done && (BetweenRegions ? Call.Name == "fsync" && Call.Path == "file"
                                                    : Call.Name == "fstat" && BytesRead)) {
                    Done = true;
                    RunOtherWriter(Dir, Writer);
                }
                return 0;
            };
            test::RecordingLog Log;
            EXPECT_EQ(test::ErrorMessage([&] {
                          BetweenRegions ? ChangeOsConfFile(Path, {.Country = 2, .Pal = {}}, Log)
                                         : ProcessFile(Path, Log);
                      }).value_or("written"),
                      "The file changed while it was being checked")
                << Case;
            EXPECT_TRUE(Done) << Case;
            EXPECT_EQ(test::ReadImage(Path), Writer.NewFile ? Image : Changed) << Case;
            if (Writer.NewFile) {
                EXPECT_EQ(test::ReadImage(Dir.File("kept.img")), Image) << Case;
            }
        }
    }
}

// Within one tick of a clock that stamps files coarsely, a change of the file gives it no new
// change time: the bytes that the plan found at its regions, read again, still tell it.
TEST(ImageFileChanged, ARegionThatHoldsOtherBytesIsNotWritten) {
    class WithoutNewChangeTimes : public test::FaultySystemCalls {
      public:
        int FStat(int Descriptor, struct stat* Status) override {
            const int Result = FaultySystemCalls::FStat(Descriptor, Status);
            if (Result == 0) {
                Status->st_ctim = First_.try_emplace(Status->st_ino, Status->st_ctim).first->second;
            }
            return Result;
        }

      private:
        std::map<ino_t, struct timespec> First_;
    };
    const test::TempDir Dir;
    const Bytes Image = test::MakeImage({.WrongSums = 1});
    Bytes Other = Image;
    Other[Other.size() - 1] ^= 0x33;  // another wrong sum, the file's time put back
    const std::string Path = test::WriteImage(Dir, "tos.img", Image);
    WithoutNewChangeTimes Calls;
    bool BytesRead = false;
    Calls.Fault = [&](const test::SystemCall& Call) {
        if (Call.Name == "pread") {
            BytesRead = true;
        } else if (Call.Name == "fstat" && std::exchange(BytesRead, false)) {
            struct stat Before {};
            const int File = ::open(Path.c_str(), O_WRONLY);
            ::fstat(File, &Before);
            EXPECT_EQ(::pwrite(File, &Other.back(), 1, static_cast<off_t>(Other.size() - 1)), 1);
            const struct timespec Times[2] = {Before.st_atim, Before.st_mtim};
            ::futimens(File, Times);
            ::close(File);
        }
        return 0;
    };
    test::RecordingLog Log;
    EXPECT_EQ(test::ErrorMessage([&] { ProcessFile(Path, Log); }).value_or("written"),
              "The file changed while it was being checked");
    EXPECT_EQ(test::ReadImage(Path), Other);
}

// A FIFO's size says nothing of what it holds: a repair refuses it at once, without waiting
// for a writer, and a check reads it to its end.
TEST_F(ImageFileTest, AFifoIsRefusedForARepairAndReadToItsEndForACheck) {
    const std::string Path = Dir.File("tos.img");
    ASSERT_EQ(::mkfifo(Path.c_str(), 0666), 0);
    test::RecordingLog Log;
    EXPECT_EQ(Fail(Path, Log), "Cannot open file \"" + Path + "\". Not a regular file");
    const pid_t Writer = ::fork();
    if (Writer == 0) {
        const Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane});
        const int Fifo = ::open(Path.c_str(), O_WRONLY);
        const bool Written =
            Fifo >= 0 && ::write(Fifo, Image.data(), Image.size()) == ssize_t(Image.size());
        ::_exit(Written ? 0 : 1);
    }
    EXPECT_EQ(ProcessFile(Path, Log, RepairMode::CheckOnly), CheckOutcome::SumsCorrect);
    EXPECT_EQ(Log.Lines[2], "File size: 262144 bytes");
    ::waitpid(Writer, nullptr, 0);
}

TEST(FileNameOnly, IsThePartAfterTheLastSlash) {
    EXPECT_EQ(FileNameOnly("/home/me/roms/tos206.img"), "tos206.img");
    EXPECT_EQ(FileNameOnly("tos206.img"), "tos206.img");
    EXPECT_EQ(FileNameOnly("/roms/"), "");
    EXPECT_EQ(FileNameOnly("C:\\roms\\tos.img"), "C:\\roms\\tos.img");
}

}  // namespace
}  // namespace quorvex
