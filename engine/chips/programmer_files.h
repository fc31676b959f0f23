// The files that EPROM programmers read: a chip's bytes as they stand (binary), as Intel HEX or
// as Motorola S-records. Each is written complete, with its end record, and read back by its
// content, whatever its name says. A record that cannot be trusted (a wrong checksum, bytes
// that leave a gap or cover others, an address past what a chip can hold) refuses the whole
// file with the line it stands on, so that no chip is burnt or compared from half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

enum class ChipFileFormat { Binary, IntelHex, SRecords };

// "bin", "ihex", "srec": the words of --format.
const char* ChipFileFormatWord(ChipFileFormat Format);

// The format that Word names (any letter case), or nothing.
std::optional<ChipFileFormat> ParseChipFileFormat(std::string_view Word);

// The formats' words as a list: "bin, ihex or srec".
std::string AcceptedChipFileFormats();

// The ending of a chip file's name in Format: ".bin", ".hex", ".srec".
const char* ChipFileExtension(ChipFileFormat Format);

// "binary", "Intel HEX", "Motorola S-records": as a line names what a file holds.
const char* ChipFileFormatName(ChipFileFormat Format);

// The most bytes that a chip file holds: a 27C322's 4 MB.
inline constexpr std::int64_t MostChipBytes = std::int64_t{4} << 20;

// The bytes per data record of the text formats: the sixteen that every programmer reads.
inline constexpr std::size_t BytesPerRecord = 16;

// Chip as a complete file of Format, from address 0. Intel HEX takes an extended linear
// address record (type 04) before each 64 KB past the first; S-records take 16-bit addresses
// (S1) for a chip of up to 64 KB, 24-bit ones (S2) up to 16 MB and 32-bit ones (S3) past
// that, with a count record (S5) where the count fits it. Lines end in CR LF, as the
// programmers' own systems have them.
std::vector<std::uint8_t> ProgrammerFile(std::span<const std::uint8_t> Chip, ChipFileFormat Format);

// What File holds, told by its content alone: Intel HEX or S-records when it is text whose
// first character that is not blank begins such a record, binary otherwise.
ChipFileFormat FormatOfContent(std::span<const std::uint8_t> File);

// The chip's bytes in File, a file of Format (from FormatOfContent) named Name. The records
// may come in any order, but together they cover every address from 0 once. Raises ImageError
// with the line of the first record that has a wrong checksum, is no record of its format,
// leaves a gap before it, covers bytes that another covers, or reaches past MostBytes, and of
// an S-record count that the data records before it do not make; and for a file without data
// or an Intel HEX file without its end record.
std::vector<std::uint8_t> ChipBytesOf(std::span<const std::uint8_t> File, ChipFileFormat Format,
                                      const std::string& Name, std::int64_t MostBytes);

// Content, a chip file as it was read, made its chip's bytes where it is Intel HEX or
// S-records; binary stays as it is, uncopied.
void ReadAsChipFile(std::vector<std::uint8_t>& Content, const std::string& Name,
                    std::int64_t MostBytes);

}  // namespace quorvex
