// What a file holds, decided once from its bytes as they were read, before anything is changed:
// the route of its check, the images it holds and where every one of their sums stands. Every
// command works from this one decision; a command that changes bytes computes the sums of the
// changed bytes at the places that the decision found, and never decides again.
//
// A 512 KB file whose version says TOS 2.x holds either an ST-Book image, whose one sum covers
// its first 256 KB, or a 256 KB TOS 2.x image that fills a 512 KB EPROM pair or cartridge:
// stored twice, followed by fill, by another TOS 2.x image or by other data. The bytes tell the
// two apart, never the size alone: a repair on the wrong reading would write the ST-Book sum
// over the real image's lane sums. Every state that a cut change or repair leaves is read as
// the file it was, so that the same command run again completes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/log_sink.h"
#include "engine/sums/write_plan.h"

namespace quorvex {

// How a 512 KB TOS 2.x file is read: as its bytes show, or as the user says where they leave
// two readings.
enum class Reading {
    FromBytes,
    As256K,    // a 256 KB image and what follows it
    AsStBook,  // an ST-Book image
};

// What follows a 256 KB image held in the first half of a 512 KB file.
enum class SecondHalf {
    Copy,        // the same image again, but for its sums and perhaps a few bytes
    Fill,        // one byte, 00 or FF, throughout
    OtherImage,  // another TOS 2.x image, whatever its sums
    Other,       // anything else
};

// Where the second image of a 512 KB file starts: its second 256 KB.
inline constexpr std::int64_t SecondImageOffset = 262144;

// One sum of the file: where its bytes stand, what it covers and whose it is.
struct SumEntry {
    // The file offsets of its high and its low byte as stored: in a byte-swapped file the
    // bytes of a sum over a region stand exchanged, the low byte first.
    std::array<std::int64_t, 2> At;
    std::int64_t Start;  // the first byte of the image whose sum it is
    // 1: it covers the image's first CheckSize - 2 bytes; 2 or 4: it covers the first L - 2
    // bytes of byte lane Lane of the image's CheckSize bytes (L = CheckSize / LaneCount).
    std::size_t LaneCount;
    std::size_t Lane;
    std::size_t Chip;  // the chip in the machine that holds the lane (a swapped pair exchanged)
    std::size_t Copy;  // 0: the first image of its slot or file; 1: the one in its second half
    std::uint16_t Stored;
    std::uint16_t Calculated;
    std::int32_t CheckSize;  // the bytes of its image that its route checks
    std::size_t Slot = 0;    // in a file of slots, the slot of its image
    bool Wrong() const { return Stored != Calculated; }
};

// Whether Sum covers the file's byte at At.
bool SumCovers(const SumEntry& Sum, std::int64_t At);

struct ImageContent;

// What one slot of a file of slots holds.
enum class SlotHolds {
    Image,     // a TOS image that the check takes, decided as a file of the slot's size
    Unsummed,  // TOS 1.x, which carries no sum
    EmuTos,    // EmuTOS, which keeps none
    Empty,     // one byte, 00 or FF, throughout
};

// One slot of a switch board's file: the images of the board one after the other, each in a
// slot of the same size that the board's switches choose.
struct Slot {
    std::int64_t Offset = 0;
    std::int32_t Size = 0;
    SlotHolds Holds = SlotHolds::Empty;
    std::uint16_t Version = 0;  // from the header of a slot that is not empty
    bool Swapped = false;
    std::uint8_t Fill = 0;  // of an empty slot
    // Of an image: what it holds, in the slot's own offsets, and the lines of that decision.
    std::vector<ImageContent> Image;
    std::vector<std::string> Lines;
};

// How a copy of the 256 KB image differs from it outside its sums.
struct CopyDifference {
    std::size_t Count;     // bytes that differ
    std::int64_t FirstAt;  // the file offset of the first of them in the copy
};

struct ImageContent {
    bool Swapped = false;  // the file's byte pairs stand exchanged
    std::uint8_t MajorVersion = 0;
    std::uint8_t MinorVersion = 0;
    std::int32_t FileSize = 0;
    std::size_t LaneCount = 1;   // the byte lanes of its route: 2 or 4, or 1 for one region
    std::int32_t CheckSize = 0;  // the bytes of each image that its route checks
    // A 512 KB file that holds a 256 KB image: what follows it.
    std::optional<SecondHalf> FollowedBy;
    std::optional<CopyDifference> CopyDiffers;  // a copy that is not quite the same
    std::vector<SumEntry> Sums;                 // every sum, in the order of the check's lines
    // A file of slots: each slot in turn. Sums then holds every slot's sums in the file's
    // offsets, and the fields above are those of the first slot.
    std::vector<Slot> Slots;
    // Where a Reading other than FromBytes took the file: the sums of the reading it set aside
    // that the bytes show right (both readings check 256 KB an image). No write may make one
    // of them wrong.
    std::vector<SumEntry> SetAside;

    // Where the images that are checked start: 0, and 262144 for a copy or a second image.
    std::vector<std::int64_t> ImageStarts() const;
    bool AllRight() const;
};

// "Slot 1 of 4, at offset 262144 (0x40000): TOS 2.06." for slot K of a file of slots.
std::string SlotLine(const ImageContent& Content, std::size_t K);

// Raises ImageError for a file of any size but the two that the check takes and those that
// may hold slots.
void RequireImageSize(std::int64_t FileSize);

// The inspection between the read of File (a whole file of a size that the check takes) and
// its check, with its log lines: the start of the data, the EmuTOS refusal, the byte order,
// what a 512 KB TOS 2.x file holds, the version and the route. An image that it refuses raises
// ImageError after the lines that lead to the refusal; so does a file whose bytes leave two
// readings, unless As settles them.
ImageContent DecideContent(std::span<const std::uint8_t> File, LogSink& Log,
                           Reading As = Reading::FromBytes);

// The same decision without a log line, for a whole file of any size (refused as the check
// refuses it).
ImageContent DecideContentQuietly(std::span<const std::uint8_t> File,
                                  Reading As = Reading::FromBytes);

// The sums of File (the decided file's bytes, changed or not) at the places that Content found.
std::vector<SumEntry> SumsAt(const ImageContent& Content, std::span<const std::uint8_t> File);

// The regions of the decided file that change from Old to New, as one plan: for each image its
// header's os_conf, then the block that holds its sums. Raises ImageError, and plans nothing,
// when New makes wrong a sum of the reading that the user set aside (SetAside).
FilePlan PlanChanges(const ImageContent& Content, std::span<const std::uint8_t> Old,
                     std::span<const std::uint8_t> New);

// The log line that says what a 512 KB TOS 2.x file holds.
std::string Image256KLine(SecondHalf Rest);

}  // namespace quorvex
