/*
 * Decides whether a 512 KB TOS 2.x file holds a 256 KB image in its first half or is an ST-Book
 * image. FindHeldImage splits the file and classifies the second half as a copy (equal but for the
 * last four bytes), uniform 00 or FF fill, or other data. It then weighs the first half's two lane
 * sums against the ST-Book sum over the first 256 KB. When fill follows and neither reading's sums
 * are right, it raises ImageError. HeldImageLine gives the log line for a found image.
 */
#include "engine/held_image.h"

#include <algorithm>
#include <vector>

#include "engine/errors.h"
#include "engine/image_sizes.h"
#include "engine/sum_reading.h"

namespace quorvex {

namespace {

// The four bytes at the end of a 256 KB image that hold its two lane sums.
constexpr std::size_t SumBlockSize = 4;

bool AllRight(const std::vector<SumReading>& Sums) {
    return std::all_of(Sums.begin(), Sums.end(),
                       [](const SumReading& Sum) { return Sum.Stored == Sum.Calculated; });
}

// The second half repeats the first but for the sum block, which a repair of one copy alone
// (or an earlier write of the ST-Book sum) leaves different.
bool IsCopy(std::span<const std::uint8_t> First, std::span<const std::uint8_t> Second) {
    // Everything but the last SumBlockSize bytes is compared, so copies whose sums differ still
    // match; Second must be at least as long as First.
    const std::size_t Covered = First.size() - SumBlockSize;
    return std::equal(First.begin(), First.begin() + static_cast<std::ptrdiff_t>(Covered),
                      Second.begin());
}

bool IsFill(std::span<const std::uint8_t> Half) {
    // The first byte picks the fill, so a half starting with any byte other than 00 or FF is never
    // fill.
    const std::uint8_t Fill = Half.front();
    return (Fill == 0x00 || Fill == 0xFF) &&
           std::all_of(Half.begin(), Half.end(),
                       [Fill](std::uint8_t Byte) { return Byte == Fill; });
}

SecondHalf Classify(std::span<const std::uint8_t> First, std::span<const std::uint8_t> Second) {
    if (IsCopy(First, Second)) {
        return SecondHalf::Copy;
    }
    return IsFill(Second) ? SecondHalf::Fill : SecondHalf::Other;
}

}  // namespace

std::optional<SecondHalf> FindHeldImage(std::span<const std::uint8_t> File, bool Swapped) {
    if (File.size() != static_cast<std::size_t>(Size512K)) {
        throw RangeCheckError();
    }
    const auto Half = static_cast<std::size_t>(Size256K);
    const std::span<const std::uint8_t> First = File.first(Half), Second = File.subspan(Half);
    const SecondHalf Rest = Classify(First, Second);
    // Right lane sums, or a copy, decide for the 256 KB reading whatever follows.
    if (AllRight(ReadLaneSums(First, 2)) || Rest == SecondHalf::Copy) {
        return Rest;
    }
    const SumReading Book = ReadRegionSum(File, Size256K, Swapped);
    // A right ST-Book sum, or other data after the first half, gives the ST-Book reading; only
    // fill with both readings wrong is left undecided.
    if (Book.Stored == Book.Calculated || Rest == SecondHalf::Other) {
        return std::nullopt;
    }
    throw ImageError(
        "The file holds 256 KB followed by fill, and neither the two lane sums of a 256 KB "
        "TOS 2.x image nor the one sum of an ST-Book image are right in them: which of the two "
        "it is cannot be told, so nothing is written.");
}

std::string HeldImageLine(SecondHalf Rest) {
    switch (Rest) {
        case SecondHalf::Copy:
            return "The file holds a 256 KB image twice.";
        case SecondHalf::Fill:
            return "The file holds a 256 KB image followed by fill.";
        case SecondHalf::Other:
            break;
    }
    return "The file holds a 256 KB image followed by other data.";
}

}  // namespace quorvex
