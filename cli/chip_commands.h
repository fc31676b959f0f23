// The commands between an image and its chips on files: split, join and byte swap. Each reads
// its files, refuses names that it may not take, and carries out or prints the change that the
// engine plans from the bytes read (engine/chips/chip_changes.h), inside the guard.
#pragma once

#include <string>
#include <vector>

#include "engine/base/log_sink.h"
#include "engine/check/outcome.h"
#include "engine/chips/chip_card.h"
#include "engine/chips/chip_changes.h"
#include "files/new_file.h"

namespace quorvex::cli {

// How the commands make their files: replacing what exists or not, and for real or only as a
// dry run, which checks every name and says what it would write.
struct NewFiles {
    ExistingFile IfExists = ExistingFile::Keep;
    bool DryRun = false;
};

// Reads the image at ImagePath once and writes its chip files beside it, as PlanSplit plans
// them; with a wrong sum no chip file is written and the verdict is Wrong. Card, when given,
// gets where each chip file goes.
Outcome SplitImageFile(const std::string& ImagePath, const SplitAsked& Asked,
                       const NewFiles& Writing, LogSink& Log,
                       std::vector<CardEntry>* Card = nullptr);

// The first of ImagePaths whose chip files would have the names that an earlier one's have (one
// folder and one stem), or an empty string when there is none.
std::string ImageSharingChipNames(const std::vector<std::string>& ImagePaths);

// Interleaves the chip files in their order into OutPath, then tells the check of what they
// make.
Outcome JoinChipFiles(const std::string& OutPath, const std::vector<std::string>& ChipPaths,
                      const NewFiles& Writing, LogSink& Log);

// Writes InPath to OutPath with the two bytes of every pair exchanged.
Outcome SwapFile(const std::string& InPath, const std::string& OutPath, const NewFiles& Writing,
                 LogSink& Log);

}  // namespace quorvex::cli
