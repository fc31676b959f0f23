// Checking and repairing the control sums of one TOS ROM image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"
#include "engine/image/image_content.h"
#include "engine/sums/write_plan.h"

namespace quorvex {

// The image buffer: exactly the file's first Size bytes, filled by the read alone (it is not
// zeroed first); a file that holds fewer is refused as a short read.
class ImageBuffer {
  public:
    ImageBuffer(ImageStream& FileStream, std::size_t Size)
        : Size_(Size), Bytes_(FileStream.ReadImage(Size_)) {}
    std::span<std::uint8_t> Data() const { return {Bytes_.get(), Size_}; }

  private:
    std::size_t Size_;
    ImageMemory Bytes_;
};

// A file read whole and what it holds, decided from the bytes as read.
struct DecidedFile {
    ImageBuffer Buffer;
    ImageContent Content;
    std::span<const std::uint8_t> Bytes() const { return Buffer.Data(); }
};

// The first lines of a check (the empty line, the file's name and size), the read of the
// whole file and the decision of what it holds, with its lines. FileName names it in the log
// as it is (the file's name without its folder).
DecidedFile ReadAndDecide(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          Reading As = Reading::FromBytes);

// The check's lines for Sums (Content's own, or those at its places in File's bytes after a
// change), image by image, or slot by slot after each slot's line and its decision's lines;
// whether one of them is wrong.
bool LogChecks(const ImageContent& Content, std::span<const SumEntry> Sums,
               std::span<const std::uint8_t> File, LogSink& Log, RepairMode Mode);

// A repair writes Plan into Files and logs the success line once every file is flushed; a dry
// run logs what it would write into each file, named by Names; a check does nothing.
void CarryOut(const WritePlan& Plan, std::span<ImageStream* const> Files,
              std::span<const std::string> Names, LogSink& Log, RepairMode Mode);

// A check up to its writes: its lines, its verdict, and what a repair writes into the file.
struct CheckedImage {
    CheckOutcome Outcome;
    FilePlan Plan;  // empty unless a sum is wrong and the mode is not CheckOnly
    ImageContent Content;
};
CheckedImage CheckImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                        RepairMode Mode, Reading As = Reading::FromBytes);

// The check and the repair's writes of ProcessImage, with the decision that they worked from,
// for a face that shows more of the image than its verdict.
CheckedImage CheckAndCarryOut(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                              RepairMode Mode, Reading As = Reading::FromBytes);

// Reads the image in FileStream whole, decides what it holds, runs the checks that fit and
// writes the repair's plan, logging every step. Failures raise an Exception; the image buffer
// is released on every path.
CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode = RepairMode::Repair, Reading As = Reading::FromBytes);

}  // namespace quorvex
