// Files that the program makes whole: log.txt, chip files, joined and byte-swapped images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/image_stream.h"
#include "files/existing_file.h"

namespace quorvex {

struct NewFile {
    std::string Path;  // UTF-8
    std::span<const std::uint8_t> Bytes;
};

// Puts every file of Files in place, or none of them. First every path is checked: one path
// twice, a folder, FIFO or device there, a file there that another program holds with any
// lock or whose mode grants no write, or (with ExistingFile::Keep) anything at all there but a
// file that holds exactly the bytes to write raises FileCreateError before anything is written.
// With Keep such a file is taken as written: a run that was cut while its files took their
// names is completed by the same command run again, which writes only the rest. Then each file is
// written in full under a temporary of its own in its folder and put on stable storage; a failure
// there removes every temporary and leaves every path as it was. Only then do the files take their
// names (only the names change: nothing is written through a link), and their folders reach stable
// storage. With Keep, the test for a taken name and the naming are one step of the system's, so
// that a file that appears meanwhile is not replaced either. A failure while the files take their
// names says which of them are new already.
void WriteNewFiles(std::span<const NewFile> Files, ExistingFile IfExists);

// What WriteNewFiles checks before it writes anything, and nothing more, for a dry run: raises
// what it would raise then.
void CheckNewFiles(std::span<const NewFile> Files, ExistingFile IfExists);

// " (N bytes, new)", " (N bytes, replacing the file there)" or, where a Keep takes the file
// there as written, " (N bytes, there already)": what writing Bytes at Path would do, for a dry
// run's line.
std::string NewFileEffect(const std::string& Path, std::span<const std::uint8_t> Bytes,
                          ExistingFile IfExists);

// Whether Path names a regular file of its own (no link) that holds exactly Bytes and can be
// read: one that an earlier run of the same command wrote.
bool HoldsExactly(const std::string& Path, std::span<const std::uint8_t> Bytes);

inline void WriteNewFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                         ExistingFile IfExists) {
    const NewFile File{Path, Bytes};
    WriteNewFiles({&File, 1}, IfExists);
}

// Whether anything (a file, a folder, a link, even one that leads nowhere) has the name Path.
// A name that cannot be looked up counts as free: the write that follows reports the cause.
bool NameIsTaken(const std::string& Path);

// The same for a text, replacing what is there, as a saved log does.
inline void WriteNewFile(const std::string& Path, std::string_view Text,
                         ExistingFile IfExists = ExistingFile::Replace) {
    WriteNewFile(Path, AsBytes(Text), IfExists);
}

}  // namespace quorvex
