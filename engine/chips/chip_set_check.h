// The chip files of one image, checked as the image they make.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"

namespace quorvex {

// Names joined by " + ", as a chip set is named in the log and in messages.
std::string ChipSetName(const std::vector<std::string>& Names);

// Chips, open and in the order of their lanes (HI then LO; lanes 0 to 3), checked as the image
// they make: image byte i is byte i / N of chip i % N. The "File name:" line names them by
// ChipNames joined by " + "; a repair writes only the sum bytes, into the chips that hold them.
// The chips must all have one size and make an image in the machine's byte order. A check that
// finds a wrong sum names, after its lines, each chip that holds a wrong lane sum, or says that
// a wrong sum covers every chip.
CheckOutcome ProcessOpenChips(std::vector<std::unique_ptr<ImageStream>> Chips,
                              const std::vector<std::string>& ChipNames, LogSink& Log,
                              RepairMode Mode = RepairMode::Repair);

// Where a face has the chips of a set, in lane order: read whole, for a set that is only read,
// or open, for one that a repair may write.
class ChipSetSource {
  public:
    virtual ~ChipSetSource() = default;
    // The image that the chips make, joined as JoinRepeatedChipSet joins them, with its line.
    virtual std::vector<std::uint8_t> ReadJoined(LogSink& Log) = 0;
    // The chips, each open as a check in Mode needs it.
    virtual std::vector<std::unique_ptr<ImageStream>> Open(RepairMode Mode) = 0;
};

// The chips that Chips gives, named ChipNames in lane order, checked as the image they make.
// Six, the ST's 192 KB ROM, carry no sum to repair: whatever Mode asks, they are only read,
// joined and checked in the machine's byte order, with the lines of an image that carries no
// sum (TOS 1.x, found NoSum), or read-only as an image is checked. Any other set is opened for
// Mode and checked as ProcessOpenChips checks it.
CheckOutcome ProcessChips(ChipSetSource& Chips, const std::vector<std::string>& ChipNames,
                          LogSink& Log, RepairMode Mode = RepairMode::Repair);

}  // namespace quorvex
