// The open image file as the checks see it. The engine's image_file modules implement it for real
// files (through os/); MemoryStream and the tests' fault-injecting streams implement it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace quorvex {

// The memory of an image buffer, given back by the function that gave it (delete[] when none).
struct ImageMemoryRelease {
    void (*Release)(std::uint8_t* Bytes, std::size_t Size) = nullptr;
    std::size_t Size = 0;
    void operator()(std::uint8_t* Bytes) const {
        if (Release != nullptr) {
            Release(Bytes, Size);
        } else {
            delete[] Bytes;
        }
    }
};
using ImageMemory = std::unique_ptr<std::uint8_t[], ImageMemoryRelease>;

// An image file is read and written at explicit offsets only: there is no file position that
// a failed seek could leave somewhere else.
class ImageStream {
  public:
    virtual ~ImageStream() = default;
    virtual std::int64_t Size() = 0;
    // One read at Offset; returns how many bytes it delivered, 0 at the end or on failure.
    virtual std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) = 0;
    // One write at Offset; returns how many bytes it took, 0 when it made no progress. Throws
    // StreamWriteError when the system names the cause of a failure.
    virtual std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> Bytes) = 0;
    // Puts every written byte on stable storage, or throws StreamWriteError.
    virtual void Flush() = 0;
    // Called for every file of a change before the first write into any of them (and by the
    // first WriteAt of a file, if no one did), so that one file that must not be written stops
    // the change before a byte of another is touched. A file on disk holds the ending signals
    // from here until it is closed, and throws when it changed since it was opened.
    virtual void BeginChange() {}
    // Called before each region of a change is written, with the bytes that the change found
    // there when it read the file. A file on disk that another program may change meanwhile
    // throws when it is no longer the file at its name as it was read, or no longer holds Old at
    // Offset; one that nobody else can write has nothing to look at.
    virtual void RequireRegionAsRead(std::int64_t /*Offset*/,
                                     std::span<const std::uint8_t> /*Old*/) {}
    // Whether the stream holds only the start of a longer input (a pipe read up to a limit),
    // whose size it does not know.
    virtual bool CutShort() const { return false; }
    // Memory for the Size bytes of the image (Size > 0), not zeroed, which the check reads the
    // image into: a file gives memory that suits its system; anything else plain new[].
    virtual ImageMemory AllocateImage(std::size_t Size) {
        return ImageMemory(new std::uint8_t[Size]);
    }
    // The stream's first Size bytes (Size > 0) in memory of their own, read into AllocateImage's
    // memory; a stream that holds them read already hands its memory over instead of copying
    // it. Raises ImageError(ShortReadText) when the stream delivers fewer.
    virtual ImageMemory ReadImage(std::size_t Size);
};

// A stream over one that its lender keeps: whoever it is given to owns and closes the loan, and
// the lender looks at the stream afterwards (the page hands back a chip's repaired bytes so).
class LentStream final : public ImageStream {
  public:
    explicit LentStream(ImageStream& Lender) : Lender_(Lender) {}
    std::int64_t Size() override { return Lender_.Size(); }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        return Lender_.ReadAt(Offset, Buffer);
    }
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> New) override {
        return Lender_.WriteAt(Offset, New);
    }
    void Flush() override { Lender_.Flush(); }
    void BeginChange() override { Lender_.BeginChange(); }
    void RequireRegionAsRead(std::int64_t Offset, std::span<const std::uint8_t> Old) override {
        Lender_.RequireRegionAsRead(Offset, Old);
    }

  private:
    ImageStream& Lender_;
};

// Reads from Offset until Buffer is full or the file ends; returns the bytes delivered.
std::size_t ReadFullAt(ImageStream& File, std::int64_t Offset, std::span<std::uint8_t> Buffer);

inline std::size_t ReadFromStart(ImageStream& File, std::span<std::uint8_t> Buffer) {
    return ReadFullAt(File, 0, Buffer);
}

// The bytes of a text as they stand.
inline std::span<const std::uint8_t> AsBytes(std::string_view Text) {
    return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

}  // namespace quorvex
