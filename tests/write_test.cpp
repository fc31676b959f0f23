// The rewrite through a fault-injecting stream: a success line only for bytes that are safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/memory_stream.h"
#include "core/process.h"
#include "tests/image_builder.h"

namespace quorvex {
namespace {

using test::Bytes;

// ShortWrites adds nothing beyond the 1000-byte cap every kind has; Stall and SystemError fail
// from the second write on, and FlushFails fails at any flush.
enum class Fault { None, ShortWrites, Stall, SystemError, FlushFails };

// Takes at most 1000 bytes a write, and fails the way it is told to after the first one.
class FaultyStream : public MemoryStream {
  public:
    FaultyStream(Bytes Image, Fault Kind) : MemoryStream(std::move(Image)), Kind_(Kind) {}

    std::size_t Write(std::span<const std::uint8_t> Chunk) override {
        // Returning 0 reports no progress; the test expects the rewrite to turn this into a
        // StreamWriteError rather than keep calling.
        if (WriteCount() > 0 && Kind_ == Fault::Stall) {
            return 0;
        }
        if (WriteCount() > 0 && Kind_ == Fault::SystemError) {
            throw StreamWriteError("No space left on device");
        }
        // Chunk.first keeps at most 1000 bytes, so a larger request is accepted only in part and
        // the caller has to write the rest.
        return MemoryStream::Write(Chunk.first(std::min<std::size_t>(Chunk.size(), 1000)));
    }

    // Throws on every call, however many writes came before, so the failure comes after the image
    // bytes were accepted.
    void Flush() override {
        if (Kind_ == Fault::FlushFails) {
            throw StreamWriteError("Input/output error\r\n");
        }
    }

  private:
    Fault Kind_;
};

TEST(Rewrite, ShortWritesAreContinuedToTheEnd) {
    for (const test::Layout Kind : {test::Layout::Tos4, test::Layout::FourLane}) {
        FaultyStream File(test::MakeImage({.Kind = Kind, .WrongSums = 1}), Fault::ShortWrites);
        test::RecordingLog Log;
        EXPECT_EQ(ProcessImage(File, "tos.img", Log), CheckOutcome::SumsRepaired);
        EXPECT_EQ(File.Content(), test::MakeImage({.Kind = Kind}));
        // Each call takes at most 1000 bytes, so 525 calls show the rewrite went on after every
        // short write until the whole image was taken.
        EXPECT_EQ(File.WriteCount(), 525);
        EXPECT_EQ(Log.Lines.back(), "File successfully updated and saved.");
    }
}

TEST(Rewrite, FailureEndsTheCheckWithoutASuccessLine) {
    struct Case {
        Fault Kind;
        const char* Message;
    };
    // The flush message is thrown with a trailing CR LF but expected without it, so the error text
    // reaches what() without its line break.
    for (const Case& C : {Case{Fault::Stall, "Stream write error"},
                          Case{Fault::SystemError, "Stream write error: No space left on device"},
                          Case{Fault::FlushFails, "Stream write error: Input/output error"}}) {
        for (const test::Layout Kind : {test::Layout::StBook, test::Layout::TwoLane}) {
            FaultyStream File(test::MakeImage({.Kind = Kind, .WrongSums = 1}), C.Kind);
            test::RecordingLog Log;
            try {
                ProcessImage(File, "tos.img", Log);
                // Reached only if processing returned normally, which counts as a failure for
                // every fault here.
                ADD_FAILURE() << "no error for " << C.Message;
            } catch (const StreamWriteError& Error) {
                EXPECT_STREQ(Error.what(), C.Message);
            }
            // Checked whether or not the error was caught: no fault and no layout may leave a
            // success line in the log.
            EXPECT_EQ(std::count(Log.Lines.begin(), Log.Lines.end(),
                                 "File successfully updated and saved."),
                      0);
        }
    }
}

}  // namespace
}  // namespace quorvex
