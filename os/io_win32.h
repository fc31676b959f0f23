// What the Windows file modules share about reads and writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

namespace quorvex::win32 {

// One ReadFile or WriteFile moves at most a DWORD's worth of bytes (DWORD is unsigned long);
// the callers continue with the rest.
inline unsigned long IoChunk(std::size_t Size) {
    return static_cast<unsigned long>(
        std::min<std::size_t>(Size, std::numeric_limits<unsigned long>::max()));
}

}  // namespace quorvex::win32
