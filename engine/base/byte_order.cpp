/*
 * Exchanges adjacent bytes in place, turning a byte-swapped image into high-byte-first order and
 * back.
 */
#include "engine/base/byte_order.h"

#include <cstddef>
#include <utility>

namespace quorvex {

void SwapBytePairs(std::span<std::uint8_t> Bytes) {
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
        std::swap(Bytes[I], Bytes[I + 1]);
    }
}

}  // namespace quorvex
