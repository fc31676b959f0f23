// Opening image files and naming them: the parts of the engine that differ between systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/image_sizes.h"
#include "engine/base/image_stream.h"

namespace quorvex {

enum class OpenMode {
    ReadWrite,  // exclusive: no other opener may read or write the file while it is open
    ReadOnly,   // shared with other readers, so read-only files can be inspected
};

// Opens an existing regular file (never creating or truncating it); throws FileOpenError with
// the system's reason. A folder, FIFO, device or socket is refused as "Not a regular file"
// without waiting for it: its size says nothing of what a read would give. Paths are UTF-8.
std::unique_ptr<ImageStream> OpenImageFile(const std::string& Path, OpenMode Mode);

// What an inspection reads: a regular file opened as OpenImageFile opens it read-only, and
// anything else that reads (a pipe, a FIFO, a terminal) read to its end and held in memory,
// StreamedReadLimit bytes at most, so that a larger input is refused by the size check.
std::unique_ptr<ImageStream> OpenImageToInspect(const std::string& Path);

// Standard input, read to its end in the same way.
std::unique_ptr<ImageStream> ReadStandardInput();

// A file as the system knows it, whatever names lead to it: device and inode on POSIX, volume
// serial number and file index on Windows. Files are told apart by this, never by their names.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Index = 0;
    bool operator==(const FileIdentity&) const = default;
    bool operator<(const FileIdentity& Other) const {
        return Device < Other.Device || (Device == Other.Device && Index < Other.Index);
    }
};

// The file or folder that Path leads to, links followed; nothing when there is none.
std::optional<FileIdentity> IdentifyFile(const std::string& Path);

// The file that has the name Path: a link is a file of its own here, not the one it leads to.
std::optional<FileIdentity> IdentifyName(const std::string& Path);

// The part of Path after its last folder separator (all of it when there is none).
std::string FileNameOnly(const std::string& Path);

// The part of Path before its file name, separator included: empty for a bare file name.
inline std::string FolderPart(const std::string& Path) {
    return Path.substr(0, Path.size() - FileNameOnly(Path).size());
}

}  // namespace quorvex
