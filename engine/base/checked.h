// Range and overflow tests that are always on, raising the engine's errors. The engine puts
// through them each index, narrowing store and subtraction whose operands come from an image,
// a file's size or a caller; loops bounded by a span's own size need none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "engine/base/errors.h"

namespace quorvex::checked {

// Index must lie inside an array of Size elements.
inline std::size_t Index(std::int64_t Position, std::size_t Size) {
    if (Position < 0 || static_cast<std::uint64_t>(Position) >= Size) {
        throw RangeCheckError();
    }
    return static_cast<std::size_t>(Position);
}

// The first Count elements of Items; a Count past the end is a range error.
template <typename T>
std::span<T> First(std::span<T> Items, std::int64_t Count) {
    if (Count < 0 || static_cast<std::uint64_t>(Count) > Items.size()) {
        throw RangeCheckError();
    }
    return Items.first(static_cast<std::size_t>(Count));
}

// Store Value into the narrower type To, or raise a range error.
template <typename To, typename From>
To Narrow(From Value) {
    if (!std::in_range<To>(Value)) {
        throw RangeCheckError();
    }
    return static_cast<To>(Value);
}

inline std::int32_t Sub(std::int32_t A, std::int32_t B) {
    std::int32_t Result = 0;
    if (__builtin_sub_overflow(A, B, &Result)) {
        throw IntegerOverflowError();
    }
    return Result;
}

}  // namespace quorvex::checked
