// Opening image files and naming them: the parts of the engine that differ between systems.
#pragma once

#include <memory>
#include <string>

#include "engine/image_stream.h"

namespace quorvex {

enum class OpenMode {
    ReadWrite,  // exclusive: no other opener may read or write the file while it is open
    ReadOnly,   // shared with other readers, so read-only files can be inspected
};

// Opens an existing file (never creating or truncating it); throws FileOpenError with the
// system's reason. Paths are UTF-8.
std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode);

// The part of Path after its last folder separator (all of it when there is none).
std::string FileNameOnly(const std::string& Path);

}  // namespace quorvex
