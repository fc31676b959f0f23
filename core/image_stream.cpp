#include "core/image_stream.h"

#include "core/errors.h"

namespace quorvex {

// WriteBuffer repeats Sink.Write until every byte is taken; no progress, or a count past the
// request, raises StreamWriteError.
void WriteBuffer(ByteSink& Sink, std::span<const std::uint8_t> Bytes) {
    while (!Bytes.empty()) {
        const std::size_t Written = Sink.Write(Bytes);
        if (Written == 0 || Written > Bytes.size()) {
            throw StreamWriteError();
        }
        Bytes = Bytes.subspan(Written);
    }
}

}  // namespace quorvex
