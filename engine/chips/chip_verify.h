// Chips read back from EPROMs compared with what they should hold, byte for byte, and what the
// pattern of their differences says: an empty read, a blank chip, a data or an address line
// stuck, chips in each other's sockets or a copy of one chip in another's, a byte-swapped
// image, a chip of the wrong size. A diagnosis is given only where the bytes leave no doubt,
// with the evidence, and says no more than they show. A read-back that holds its chip
// repeated, or its chip followed by fill, as a larger EPROM is burnt, is compared as the chip;
// one whose copies differ from each other has each copy compared, and the copies that differ
// named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvex {

enum class DiagnosisKind {
    Empty,
    Blank,
    DataLine,
    AddressLine,
    DataBit,     // a whole read-back: a bit of every byte, not a line of one chip
    AddressBit,  // a whole read-back: a bit of every offset
    Exchanged,
    Reversed,
    Copy,       // a copy of a chip that is right in its own socket
    OtherChip,  // another chip's bytes, that chip holding something else
    Swapped,
    CopyDiffers,  // a read-back of the chip repeated whose copies are not all the chip
    Size,
    OneChip,  // one chip given where the image needs several
};

struct Diagnosis {
    DiagnosisKind Kind;
    std::string Line;    // "D3", "A16"; empty when no line of a chip is at fault
    std::string Detail;  // what it is, and the evidence: "data line D3 stuck at 0: all ..."
    std::string Brief;   // what it is: "data line D3 stuck at 0"
};

struct ByteDifference {
    std::int64_t Offset;       // in the chip
    std::int64_t ImageOffset;  // in the image file
    std::uint8_t Expected, Read;
};

// A copy of the chip in a larger read-back that does not hold the chip byte for byte.
struct ReadCopyDifference {
    std::size_t Copy;                 // 1 for the read-back's first bytes
    std::int64_t Differing;           // of the chip's bytes in that copy
    std::vector<std::int64_t> First;  // the read-back's offsets of the first few, at most
                                      // FirstShown
};

struct ChipVerdict {
    std::size_t Lane;
    std::int64_t Size;       // of the read-back
    std::int64_t Compared;   // the bytes compared: of the read-back, or of the chip it repeats
    std::int64_t Differing;  // of the bytes compared, those that differ
    bool SizeFits;           // it has its chip's size, or holds it repeated or followed by fill
    std::string Burnt;       // how a larger read-back holds its chip, or empty
    std::vector<ByteDifference> First;       // the first few differing bytes, at most FirstShown
    std::vector<ReadCopyDifference> Copies;  // of a read-back of the chip repeated: each copy that
                                             // differs, its offsets the read-back's
    std::optional<Diagnosis> Found;
    // Where a read-back that holds its chip followed by fill is identical only under a
    // condition: "where the socket holds A17 low", "as far as the image goes"; else empty.
    std::string Caution = {};
    bool Identical() const { return Differing == 0 && SizeFits; }
};

inline constexpr std::size_t FirstShown = 8;

// What the read-backs are: the chips of a set, or one read-back of the whole image, whose
// bytes come through no one chip's data or address lines.
enum class ReadBackKind { Chips, WholeImage };

// Where chip byte Offset of chip Lane stands in the image file.
using ImageOffsetOf = std::function<std::int64_t(std::size_t Lane, std::int64_t Offset)>;

// Compares Read[k] with Expected[k] for every chip k, and diagnoses each that differs. For a
// whole read-back, Expected is the image in the machine's byte order.
std::vector<ChipVerdict> VerifyChips(const std::vector<std::vector<std::uint8_t>>& Expected,
                                     const std::vector<std::span<const std::uint8_t>>& Read,
                                     const ImageOffsetOf& ImageOffset, ReadBackKind Kind);

// "empty", "blank", "data_line", "address_line", "data_bit", "address_bit", "exchanged",
// "reversed", "copy", "other_chip", "swapped", "copy_differs", "size", "one_chip".
const char* DiagnosisKindName(DiagnosisKind Kind);

}  // namespace quorvex
