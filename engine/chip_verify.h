// Chips read back from EPROMs compared with what they should hold, byte for byte, and what the
// pattern of their differences says: a blank chip, a data line or an address line stuck, chips
// in each other's sockets, a byte-swapped image, a chip of the wrong size. A diagnosis is given
// only where the bytes leave no doubt, with the evidence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvex {

enum class DiagnosisKind { Blank, DataLine, AddressLine, Exchanged, Reversed, Swapped, Size };

struct Diagnosis {
    DiagnosisKind Kind;
    std::string Line;    // "D3", "A16"; empty when no line is at fault
    std::string Detail;  // what it is, and the evidence: "data line D3 stuck at 0: all ..."
};

struct ByteDifference {
    std::int64_t Offset;       // in the chip
    std::int64_t ImageOffset;  // in the image file
    std::uint8_t Expected, Read;
};

struct ChipVerdict {
    std::size_t Lane;
    std::int64_t Size;       // of the read-back
    std::int64_t Differing;  // bytes that differ, and those the read-back lacks or has over
    std::vector<ByteDifference> First;  // the first few differing bytes, at most FirstShown
    std::optional<Diagnosis> Found;
    bool Identical() const { return Differing == 0; }
};

inline constexpr std::size_t FirstShown = 8;

// Where chip byte Offset of chip Lane stands in the image file.
using ImageOffsetOf = std::function<std::int64_t(std::size_t Lane, std::int64_t Offset)>;

// Compares Read[k] with Expected[k] for every chip k, and diagnoses each that differs. With one
// chip, Expected is the image in the machine's byte order and Read the whole read-back.
std::vector<ChipVerdict> VerifyChips(const std::vector<std::vector<std::uint8_t>>& Expected,
                                     const std::vector<std::span<const std::uint8_t>>& Read,
                                     const ImageOffsetOf& ImageOffset);

// "blank", "data_line", "address_line", "exchanged", "reversed", "swapped", "size".
const char* DiagnosisKindName(DiagnosisKind Kind);

// 3112 as "3,112".
std::string WithThousands(std::int64_t Number);

}  // namespace quorvex
