// Files that the program makes whole: log.txt, chip files, joined and byte-swapped images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/image_stream.h"

namespace quorvex {

enum class ExistingFile {
    Replace,  // a file already at the path is replaced
    Keep,     // a file, link or anything else already at the path stays, and the write fails
};

// Puts a file that holds Bytes at Path (UTF-8): written as a new file in the same folder, put
// on stable storage and then renamed to Path, so that only Path's name changes, nothing is
// written through a link, and Path is never seen half-written. A folder, FIFO or device at
// Path, a file there that another program holds, a folder that cannot be written, or (with
// ExistingFile::Keep) anything at all at Path raises FileCreateError; a failed write leaves
// whatever was at Path whole. With Keep, the test for an existing file and the rename are one
// step of the system's, so that a file that appears meanwhile is not replaced either.
void WriteNewFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                  ExistingFile IfExists);

// Whether anything (a file, a folder, a link, even one that leads nowhere) has the name Path.
// A name that cannot be looked up counts as free: the write that follows reports the cause.
bool NameIsTaken(const std::string& Path);

// The same for a text, replacing what is there, as a saved log does.
inline void WriteNewFile(const std::string& Path, std::string_view Text,
                         ExistingFile IfExists = ExistingFile::Replace) {
    WriteNewFile(Path, AsBytes(Text), IfExists);
}

}  // namespace quorvex
