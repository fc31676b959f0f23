// What WriteNewFiles needs of a system, once per system (new_file_posix.cpp,
// new_file_win32.cpp): a target checked and held, its bytes written under a temporary, and the
// temporary given the target's name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/existing_file.h"

namespace quorvex {

// The letters of a temporary's random part, on every system.
inline constexpr std::string_view TemporaryLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// How many random temporary names are tried before a folder that has them all is given up on.
inline constexpr int TemporaryNameTries = 100;

class StagedFile {
  public:
    virtual ~StagedFile() = default;
    // Creates the temporary, writes all of Bytes into it and puts them on stable storage;
    // raises FileCreateError naming the target. The destructor removes a temporary that has
    // not taken the target's name.
    virtual void Write(std::span<const std::uint8_t> Bytes) = 0;
    // Gives the written temporary the target's name; raises FileCreateError.
    virtual void Publish() = 0;
    // Takes the name that Publish gave away again, when it is still this file's: a set of new
    // files that cannot take all its names takes none. False when the name stays.
    virtual bool Withdraw() = 0;
};

// Checks Path as WriteNewFiles describes and keeps it held where the system allows, so that
// nobody takes it between the check and the naming; raises FileCreateError.
std::unique_ptr<StagedFile> StageNewFile(const std::string& Path, ExistingFile IfExists);

// Removes from Path's folder the temporaries that a killed run left, and none that a running
// one holds; raises nothing, as they are no files of this run's.
void RemoveLeftOverTemporaries(const std::string& Path);

// Puts the names that Publish gave in Path's folder on stable storage; raises StreamWriteError
// naming the folder.
void SyncFolderOf(const std::string& Path);

// Between the two calls the signals that end a program from its terminal or its session wait,
// so that a set of files takes its names whole; a program ended before the first call removes
// its temporaries as it ends. Holds nest.
void HoldEndingSignals();
void ReleaseEndingSignals();

}  // namespace quorvex
