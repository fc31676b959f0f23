// The commands between an image and its chips: split, join and byte swap, on files. Each logs
// what it does and raises an Exception when it cannot go on; the files it makes are written
// whole beside their final names and only then take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"
#include "engine/image/image_content.h"
#include "files/new_file.h"

namespace quorvex::cli {

// How the commands make their files: replacing what exists or not, and for real or only as a
// dry run, which checks every name and says what it would write.
struct NewFiles {
    ExistingFile IfExists = ExistingFile::Keep;
    bool DryRun = false;
};

// Checks the image at ImagePath read-only, logging as --check does, and when every sum is
// right writes its chip files beside it. ChosenLanes (2 or 4, 0 for none) sets the number of
// chips of an image whose route checks one region; an interleaved route sets its own; As says
// how a file that two readings fit is read, and EpromSize (0 for none) is the EPROM that each
// chip file fills, the chip's bytes repeated. With a wrong sum no chip file is written and the
// outcome is SumsWrong.
CheckOutcome SplitImageFile(const std::string& ImagePath, std::size_t ChosenLanes, Reading As,
                            std::int64_t EpromSize, const NewFiles& Writing, LogSink& Log);

// The first of ImagePaths whose chip files would have the names that an earlier one's have (one
// folder and one stem), or an empty string when there is none.
std::string ImageSharingChipNames(const std::vector<std::string>& ImagePaths);

// Interleaves the chip files in their order into OutPath, then checks OutPath read-only.
CheckOutcome JoinChipFiles(const std::string& OutPath, const std::vector<std::string>& ChipPaths,
                           const NewFiles& Writing, LogSink& Log);

// Writes InPath to OutPath with the two bytes of every pair exchanged.
void SwapFile(const std::string& InPath, const std::string& OutPath, const NewFiles& Writing,
              LogSink& Log);

}  // namespace quorvex::cli
