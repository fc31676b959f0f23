/*
 * Turns a 16-bit image's byte-wide chips into word-wide chip files, and fits such a chip to a
 * larger part. Interleaved pairs two lanes into words. WordWideChips uses it to build one chip, or
 * two from four lanes, then swaps each byte pair for low-high order. FilledToPart repeats or pads
 * a chip to the part's size, and PartFillText describes the same choice for a line. The byte order
 * is parsed from text in any letter case, and each parser gives nothing for an unknown word.
 */
#include "engine/chips/word_chips.h"

#include <algorithm>
#include <cctype>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/chips/eprom_sizes.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two byte lanes as words: the even lane's byte first, as the machine reads each word.
Bytes Interleaved(const Bytes& Even, const Bytes& Odd) {
    // Words holds twice Even's bytes, Even's at the even indexes: lanes of 3 bytes give 6, Even's
    // at 0, 2 and 4.
    Bytes Words(Even.size() * 2);
    for (std::size_t I = 0; I < Even.size(); ++I) {
        Words[2 * I] = Even[I];
        Words[2 * I + 1] = Odd[I];
    }
    return Words;
}

}  // namespace

const char* WordOrderWord(WordOrder Order) {
    return Order == WordOrder::HighLow ? "high-low" : "low-high";
}

const char* WordOrderName(WordOrder Order) {
    return Order == WordOrder::HighLow ? "High-Low" : "Low-High";
}

std::optional<WordOrder> ParseWordOrder(std::string_view Word) {
    // Lowercasing a copy lets "HIGH-LOW" and "High-Low" both match.
    std::string Lower(Word);
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](unsigned char Char) { return static_cast<char>(std::tolower(Char)); });
    if (Lower == "high-low") {
        return WordOrder::HighLow;
    }
    if (Lower == "low-high") {
        return WordOrder::LowHigh;
    }
    return std::nullopt;
}

std::string WordOrderNeededText() {
    return "a word-wide part needs --byte-order high-low or --byte-order low-high, as the "
           "programmer maps a file's bytes onto its 16-bit words: high-low (Motorola style) puts "
           "each word's first byte on D15-D8, as the 68000 reads it; low-high (Intel style, the "
           "default of several programmers) puts it on D7-D0; the programmer's setting says "
           "which it takes, or a known chip read back does: a TOS image's first word reads 602E "
           "in high-low and 2E60 in low-high";
}

std::vector<WordChip> WordWideChips(const std::vector<std::vector<std::uint8_t>>& ByteChips,
                                    WordOrder Order) {
    std::vector<WordChip> Chips;
    // Four lanes make two chips, with lanes 0 and 1 on the upper data lines. Any other count pairs
    // the lanes in turn and appends each bank's words, so six chips give one chip of three banks.
    if (ByteChips.size() == 4) {
        Chips.push_back({Interleaved(ByteChips[0], ByteChips[1]), {0, 1}, "D31-D16"});
        Chips.push_back({Interleaved(ByteChips[2], ByteChips[3]), {2, 3}, "D15-D0"});
    } else {
        // Two chips, or the ST's pairs one bank after the other.
        Bytes Whole;
        // K + 1 < size stops before a last lane that has no partner, so such a lane is not
        // included.
        for (std::size_t K = 0; K + 1 < ByteChips.size(); K += 2) {
            const Bytes Bank = Interleaved(ByteChips[K], ByteChips[K + 1]);
            Whole.insert(Whole.end(), Bank.begin(), Bank.end());
        }
        Chips.push_back({std::move(Whole), {0, 1}, "D15-D0"});
    }
    // Interleaved always writes high-low, so low-high comes from exchanging each byte pair
    // afterwards.
    if (Order == WordOrder::LowHigh) {
        for (WordChip& Chip : Chips) {
            SwapBytePairs(Chip.Bytes);
        }
    }
    return Chips;
}

std::string WordChipFileName(const std::string& Stem, const char* DataLines) {
    std::string Lines(DataLines);
    std::transform(Lines.begin(), Lines.end(), Lines.begin(),
                   [](unsigned char Char) { return static_cast<char>(std::tolower(Char)); });
    return Stem + "_" + Lines + ".bin";
}

std::vector<std::uint8_t> FilledToPart(std::span<const std::uint8_t> Chip, std::int64_t PartSize) {
    const auto ChipSize = static_cast<std::int64_t>(Chip.size());
    // A zero-sized chip is refused too, which keeps the modulo below from dividing by zero.
    if (PartSize < ChipSize || ChipSize == 0) {
        throw ImageError("Its chips are " + SizeText(ChipSize) + " each, which a part of " +
                         SizeText(PartSize) + " cannot hold.");
    }
    // A 128 KB chip in a 512 KB part is written four times. A 192 KB chip is copied once and
    // padded with FF up to 512 KB.
    if (PartSize % ChipSize == 0) {
        return RepeatedToFill(Chip, PartSize);
    }
    Bytes Filled(Chip.begin(), Chip.end());
    Filled.resize(static_cast<std::size_t>(PartSize), 0xFF);
    return Filled;
}

std::string PartFillText(std::int64_t ChipSize, std::int64_t PartSize, const std::string& Part) {
    const std::string For = "for a " + Part + ": the " + SizeText(ChipSize) + " chip";
    // Makes the same divisibility choice as FilledToPart, so the line describes what was written.
    if (PartSize % ChipSize == 0) {
        return For + " " + TimesText(static_cast<std::size_t>(PartSize / ChipSize));
    }
    return For + ", then fill (FF)";
}

}  // namespace quorvex
