// The check of one image: read whole, inspected, and handed to the check that fits its layout.
#include "engine/process.h"

#include <cstdint>
#include <span>

#include "engine/checked.h"
#include "engine/errors.h"
#include "engine/format.h"
#include "engine/held_image.h"
#include "engine/image_layout.h"
#include "engine/image_sizes.h"
#include "engine/interleaved.h"
#include "engine/whole_image.h"

namespace quorvex {

namespace {

// The image buffer: exactly FileSize bytes, filled by the read alone (it is not zeroed first).
class ImageBuffer {
  public:
    ImageBuffer(ImageStream& FileStream, std::int32_t FileSize)
        : Size_(static_cast<std::size_t>(FileSize)), Bytes_(FileStream.AllocateImage(Size_)) {}
    std::span<std::uint8_t> Data() const { return {Bytes_.get(), Size_}; }

  private:
    std::size_t Size_;
    ImageMemory Bytes_;
};

ImageBuffer ReadImage(ImageStream& FileStream, std::int32_t FileSize) {
    ImageBuffer Buffer(FileStream, FileSize);
    if (ReadFromStart(FileStream, Buffer.Data()) != Buffer.Data().size()) {
        throw ImageError(ShortReadText);
    }
    return Buffer;
}

// The part of a file that starts at Offset, as a stream of its own: the second copy of a held
// image is checked and repaired where it lies.
class StreamPart : public ImageStream {
  public:
    StreamPart(ImageStream& File, std::int64_t Offset, std::int64_t Size)
        : File_(File), Offset_(Offset), Size_(Size) {}
    std::int64_t Size() override { return Size_; }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        return File_.ReadAt(Offset_ + Offset, Buffer);
    }
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) override {
        return File_.WriteAt(Offset_ + Offset, Bytes);
    }
    void Flush() override { File_.Flush(); }

  private:
    ImageStream& File_;
    std::int64_t Offset_, Size_;
};

// The verdict of two checks of one file: a wrong sum outweighs a repair, a repair a right sum.
CheckOutcome Worse(CheckOutcome A, CheckOutcome B) {
    const auto Rank = [](CheckOutcome Outcome) {
        return Outcome == CheckOutcome::SumsWrong ? 2 : Outcome == CheckOutcome::SumsRepaired;
    };
    return Rank(A) >= Rank(B) ? A : B;
}

// A 256 KB image held in a 512 KB file: its lanes are checked, and those of its copy, so
// that a repair leaves the copies equal.
CheckOutcome CheckHeldImage(std::span<std::uint8_t> Data, SecondHalf Held, ImageStream& FileStream,
                            LogSink& Log, RepairMode Mode) {
    const CheckOutcome First = ProcessSplitFile(Data, Size256K, FileStream, Log, Mode);
    if (Held != SecondHalf::Copy) {
        return First;
    }
    Log.LogMessage("The copy in the second 256 KB:");
    StreamPart Copy(FileStream, SecondCopyOffset, Size256K);
    return Worse(First, ProcessSplitFile(Data.subspan(static_cast<std::size_t>(SecondCopyOffset)),
                                         Size256K, Copy, Log, Mode));
}

}  // namespace

CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode) {
    const auto FileSize = checked::Narrow<std::int32_t>(FileStream.Size());
    Log.LogMessage("");
    Log.LogMessage("File name: " + FileName);
    // An input cut off at the limit has no size of its own to show.
    Log.LogMessage(FileStream.CutShort() ? Format("File size: more than %d bytes", Size512K)
                                         : Format("File size: %d bytes", FileSize));
    RequireImageSize(FileSize);
    const ImageBuffer Buffer = ReadImage(FileStream, FileSize);
    const std::span<std::uint8_t> Data = Buffer.Data();
    const ImageLayout Found = InspectImage(Data, Log);
    if (Found.Held) {
        return CheckHeldImage(Data, *Found.Held, FileStream, Log, Mode);
    }
    switch (Found.LaneCount) {
        case 2:
            return ProcessSplitFile(Data, Found.CheckSize, FileStream, Log, Mode);
        case 4:
            return ProcessSplit4File(Data, Found.CheckSize, FileStream, Log, Mode);
        default:  // one lane, as the route table holds
            return detail::CheckWholeImage(Data, Found.CheckSize, FileSize, Found.Swapped,
                                           FileStream, Log, Mode);
    }
}

}  // namespace quorvex
