/*
 * Loops that carry a sink's partial writes and a stream's partial reads through to the end of the
 * span.
 */
#include "engine/image_stream.h"

#include "engine/errors.h"

namespace quorvex {

void WriteBuffer(ByteSink& Sink, std::span<const std::uint8_t> Bytes) {
    while (!Bytes.empty()) {
        const std::size_t Written = Sink.Write(Bytes);
        // A count of zero would loop forever, and one larger than the span would step past it, so
        // either raises StreamWriteError.
        if (Written == 0 || Written > Bytes.size()) {
            throw StreamWriteError();
        }
        Bytes = Bytes.subspan(Written);
    }
}

std::size_t ReadFromStart(ImageStream& File, std::span<std::uint8_t> Buffer) {
    std::size_t Delivered = 0;
    while (Delivered < Buffer.size()) {
        const std::size_t Count =
            File.ReadAt(static_cast<std::int64_t>(Delivered), Buffer.subspan(Delivered));
        // Unlike WriteBuffer this ends without an error, and a short total tells the caller the
        // file ended early.
        if (Count == 0 || Count > Buffer.size() - Delivered) {
            break;
        }
        Delivered += Count;
    }
    return Delivered;
}

}  // namespace quorvex
