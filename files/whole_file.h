// Files read whole into memory (the chips of a join together, the input of a swap, the files of
// a verify): regular files only, held to a size that no ROM of these machines comes near.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"
#include "engine/chips/programmer_files.h"

namespace quorvex {

inline constexpr std::int64_t MaxWholeFile = std::int64_t{16} << 20;

// Raises ImageError for a Size over MaxWholeFile.
void RequireReadableWhole(std::int64_t Size);

// The Size bytes of File at Path, and not one more: a file that holds more than its size says
// (a /proc file says 0) is no file whose bytes can be taken for what they are.
std::vector<std::uint8_t> ReadWhole(ImageStream& File, std::int64_t Size, const std::string& Path);

// The file at Path, opened read-only as an image for an inspection, read whole.
std::vector<std::uint8_t> ReadWholeFile(const std::string& Path);

// Whether File opens as a programmer file does, with a record: only such a file is read whole
// to be told by its content.
bool MayHoldRecords(ImageStream& File);

// The chip's bytes in File, the chip file at Path, read whole: the file's own bytes, or those
// that the records of an Intel HEX or S-record file hold, told by its content. Format says
// which the file is.
struct ChipFileBytes {
    std::vector<std::uint8_t> Bytes;
    ChipFileFormat Format;
};
ChipFileBytes ReadChipFile(ImageStream& File, const std::string& Path);

// The same of the file at Path, opened read-only.
std::vector<std::uint8_t> ReadChipFileAt(const std::string& Path);

// The image that the chip files at ChipPaths (in lane order, all of one size) make, each read
// whole under a shared lock (a programmer file as the chip its records hold), read as the chip
// they repeat when each repeats one (a line logged says so); raises ImageError when they do not
// make one in the machine's byte order.
std::vector<std::uint8_t> ReadJoinedChips(const std::vector<std::string>& ChipPaths, LogSink& Log);

}  // namespace quorvex
