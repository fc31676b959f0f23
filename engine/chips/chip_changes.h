// The commands between an image and its chips, planned over bytes already read: the split of an
// image into its chip files, the join of chips into an image and the exchange of every byte
// pair. Each returns the change that a face carries out or prints; the face reads the files and
// names the paths, the engine decides what goes into them and what the lines say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/log_sink.h"
#include "engine/check/change.h"
#include "engine/chips/chip_card.h"
#include "engine/chips/programmer_files.h"
#include "engine/chips/word_chips.h"
#include "engine/image/image_content.h"

namespace quorvex {

// What a split is asked for.
struct SplitAsked {
    // 2 or 4 chips for an image whose route checks one region, 0 for none; an interleaved route
    // and an image without a sum have their own number, which this may only name.
    std::size_t Lanes = 0;
    Reading As = Reading::FromBytes;  // how a file that two readings fit is read
    std::int64_t EpromSize = 0;       // the EPROM that each chip file fills, 0 for the chip's own
    // A word-wide part (EpromSize its size): its chips hold two byte lanes as 16-bit words, in
    // the byte order said, which a word-wide split requires.
    bool WordWide = false;
    std::optional<WordOrder> Order = {};
    std::string PartName = {};                       // the part's type, for the lines
    ChipFileFormat Format = ChipFileFormat::Binary;  // what each chip file is written as
};

// The split of Image, the whole file FileName (without its folder) as read, into the chip files
// beside it in Folder (the folder part of its path, empty for none). Image is checked as --check
// checks it, with its lines into Log, or logged as an image without a sum; the check's decision
// is the split's. With a wrong sum the change makes no file and its verdict is Wrong; otherwise
// it makes the chip files, each repeated to fill the EPROM asked for, its verdict Correct or
// Unsummed. Raises ImageError for an image or a chip count that the split refuses.
Change PlanSplit(std::span<const std::uint8_t> Image, const std::string& Folder,
                 const std::string& FileName, const SplitAsked& Asked, bool DryRun, LogSink& Log);

// The machines that the split Planned of Image is for, from the image's header.
Machines MachinesOfSplit(std::span<const std::uint8_t> Image, const Change& Planned);

// The card of the split that Planned is, of Image as Asked: one entry for each file it makes.
std::vector<CardEntry> CardOf(const Change& Planned, std::span<const std::uint8_t> Image,
                              const SplitAsked& Asked);

// The join of Count chips, whose image Image is (joined in lane order, as the chips they repeat
// where they repeat one), into the file OutPath, named OutName in the log. The image is checked
// as --check checks it, or logged as an image without a sum, and named when it is a published
// release's, in lines told after the write: the change's verdict is that check's, a refusal of
// it included, and the file is written whatever the check finds.
Change PlanJoin(std::vector<std::uint8_t> Image, std::size_t Count, const std::string& OutPath,
                const std::string& OutName, bool DryRun);

// Raises ImageError for a file of Size bytes whose bytes do not pair up.
void RequireBytePairs(std::int64_t Size);

// The file InPath, whose bytes are Content, into OutPath with the two bytes of every pair
// exchanged. Raises what RequireBytePairs raises.
Change PlanSwap(std::vector<std::uint8_t> Content, const std::string& InPath,
                const std::string& OutPath, bool DryRun);

}  // namespace quorvex
