/*
 * Holds an inspected file's bytes in memory. HoldForInspection reads them once through File's own
 * allocator, and HeldImage serves reads from them until ReadImage hands the buffer over whole,
 * after which only the copied start remains readable.
 */
#include "files/held_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/image_sizes.h"

namespace quorvex {

HeldImage::HeldImage(ImageMemory Bytes, std::size_t Held, std::int64_t Size)
    : Bytes_(std::move(Bytes)),
      Held_(Held),
      Size_(Size),
      StartHeld_(std::min(Held, Start_.size())) {
    // The start is copied so that ReadAt can still serve it after ReadImage has moved Bytes_ away.
    if (StartHeld_ > 0) {
        std::memcpy(Start_.data(), Bytes_.get(), StartHeld_);
    }
}

std::size_t HeldImage::ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    const std::uint8_t* const From = Bytes_ ? Bytes_.get() : Start_.data();
    const std::size_t Length = Bytes_ ? Held_ : StartHeld_;
    if (Offset < 0 || static_cast<std::uint64_t>(Offset) >= Length) {
        return 0;
    }
    const auto At = static_cast<std::size_t>(Offset);
    const std::size_t Count = std::min(Buffer.size(), Length - At);
    std::memcpy(Buffer.data(), From + At, Count);
    return Count;
}

ImageMemory HeldImage::ReadImage(std::size_t Size) {
    // The buffer is handed over only when it holds the whole request; otherwise the base ReadImage
    // reads through ReadAt.
    if (Bytes_ && Size <= Held_) {
        return std::move(Bytes_);
    }
    return ImageStream::ReadImage(Size);
}

std::unique_ptr<ImageStream> HoldForInspection(ImageStream& File) {
    const std::int64_t Size = File.Size();
    // A file of slots is read whole as well; of any other file no more than an image's bytes.
    const auto Length = static_cast<std::size_t>(
        IsSlotFileSize(Size) ? Size : std::clamp<std::int64_t>(Size, 0, InspectedLength));
    // An empty file, or a negative size clamped to 0, gets no memory and holds nothing.
    ImageMemory Bytes = Length > 0 ? File.AllocateImage(Length) : nullptr;
    const std::size_t Held = Length > 0 ? ReadFromStart(File, {Bytes.get(), Length}) : 0;
    return std::make_unique<HeldImage>(std::move(Bytes), Held, Size);
}

}  // namespace quorvex
