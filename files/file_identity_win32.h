// A file's identity as Windows states it: its volume's serial number and its file index.
#pragma once

#include <windows.h>

#include <cstdint>

#include "files/image_file.h"

namespace quorvex {

inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Information) {
    return {Information.dwVolumeSerialNumber,
            std::uint64_t{Information.nFileIndexHigh} << 32 | Information.nFileIndexLow};
}

}  // namespace quorvex
