// What an image is, in one report: its OS header, the layout of its sums, each sum stored and
// calculated, and the verdict that the check would give. Nothing is written and nothing is
// logged; the same report goes to a terminal, into a JSON line or to the page.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/image_stream.h"
#include "engine/check/outcome.h"
#include "engine/image/image_content.h"
#include "engine/image/os_header.h"
#include "engine/image/published_releases.h"

namespace quorvex {

enum class SumLayout {
    None,       // no sum: an image refused, or one that carries none
    Whole,      // one sum over the whole image
    Half,       // one sum over its first half (ST-Book)
    TwoLanes,   // one sum per byte lane of two chips
    FourLanes,  // one sum per byte lane of four chips
};

struct ChipSum {
    std::string Chip;  // the chip that carries the sum in the machine: "HI", "LO", "0" to "3";
                       // empty for a sum over a region
    std::uint16_t Stored;
    std::uint16_t Calculated;
    // The byte lane of the file that holds the chip's bytes (0 to 3): the chip's own unless the
    // file is byte-swapped, where each of a pair of lanes holds the other chip's bytes; nothing
    // for a sum over a region.
    std::optional<std::size_t> FileLane = {};
    bool Ok() const { return Stored == Calculated; }
};

struct ImageInfo {
    std::string File;                  // the path as given
    std::optional<std::int64_t> Size;  // nothing when the file could not be opened
    std::optional<OsHeader> Header;    // nothing when the byte order is not known
    SumLayout Layout = SumLayout::None;
    // A 512 KB file that holds a 256 KB image: what follows it. The sums of its copy, or of
    // another image after it, follow the image's, as "HI copy" and "LO copy" or "HI second"
    // and "LO second".
    std::optional<SecondHalf> FollowedBy;
    // The decision that the sums come from, for what is built on the same bytes (a verify's
    // chips); nothing for an image without a sum or one that is refused.
    std::optional<ImageContent> Decision;
    std::vector<ChipSum> Sums;  // in chip order: HI, LO, or 0 to 3
    // The published release (or chip) whose hashes the file has, in the machine's byte order.
    std::optional<std::string> Release;
    // No release matches, although the header names a version and country that are published.
    bool Unpublished = false;
    // Correct, Wrong, Unsummed (TOS 1.x), or Refused when the check refuses the image or the
    // file cannot be read.
    Verdict Status = Verdict::Refused;
    Refusal Why;  // the refusal, as the check gives it
    // A file of slots: the report on each slot's bytes as a file of the slot's size, with its
    // offset and what it holds; the file's Status is over them all.
    std::vector<ImageInfo> Slots;
    std::int64_t Offset = 0;         // of a slot, in its file
    std::optional<SlotHolds> Holds;  // of a slot
};

// "empty", "EmuTOS" or the verdict's word, for a slot's report.
const char* SlotStatusWord(const ImageInfo& Slot);

// The report on an image held whole in memory (Content is the whole file); File names it.
// Releases are the published releases it is named by.
// As settles a file whose bytes leave two readings.
ImageInfo DescribeImage(const std::string& File, std::span<const std::uint8_t> Content,
                        Reading As = Reading::FromBytes,
                        const ReleaseTable& Releases = PublishedReleases());

// The report on the image that File (opened read-only) holds; Path names it. A file that cannot
// be read is reported Refused with the check's message.
ImageInfo DescribeImageStream(const std::string& Path, ImageStream& File,
                              Reading As = Reading::FromBytes);

// The report on a file that could not be opened: Refused with the error's message, no size.
ImageInfo RefusedImageInfo(const std::string& File, const std::exception& Error);

// "whole", "half", "2 lanes", "4 lanes"; nullptr for SumLayout::None.
const char* LayoutName(SumLayout Layout);

// "256 KB twice", "256 KB and fill", "256 KB and another TOS 2.x image", "256 KB and other
// data".
const char* HoldsName(SecondHalf Rest);

// The machines that the image's TOS is for, from its header; none without one.
struct Machines;
Machines MachinesOfInfo(const ImageInfo& Info);

// The report as one JSON object on one line, without a line break, with the keys "file",
// "size", "byte_order", "version", "date", "country", "country_code", "video", "os_base",
// "release" (the published release's name, or null), "machines" (["STE", "Mega STE"], or []),
// "layout", "holds" (HoldsName, or null), "sums" (each {"lane", "file_lane", "stored",
// "calculated", "ok"}: the chip and the file's byte lane that holds it, null for a region),
// "status", "message" and, for a file of slots, "slots" (each {"slot", "offset", "size",
// "version", "status", ...}: the slot's own report; "status" is "empty" for an empty slot
// and "EmuTOS" for one that is not checked). Texts that are not UTF-8 have each malformed byte
// replaced by U+FFFD, so the line is always valid JSON.
std::string ImageInfoJson(const ImageInfo& Info);

}  // namespace quorvex
