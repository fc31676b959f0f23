#include "core/whole_image.h"

#include <utility>

#include "core/checked.h"
#include "core/crc16.h"
#include "core/format.h"
#include "core/rewrite.h"

namespace quorvex::detail {

namespace {

// Exchanges the two bytes of every pair of Region.
void SwapPairs(std::span<std::uint8_t> Region) {
    for (std::size_t I = 0; I + 1 < Region.size(); I += 2) {
        std::swap(Region[I], Region[I + 1]);
    }
}

}  // namespace

CheckOutcome CheckWholeImage(std::span<std::uint8_t> Data, std::int32_t CheckSize,
                             std::int32_t FileSize, bool Swapped, ImageStream& FileStream,
                             LogSink& Log, RepairMode Mode) {
    Log.LogMessage(Format("Performing CRC check with CHECKSIZE = %d bytes.", CheckSize));
    const std::span<std::uint8_t> Region = checked::First(Data, CheckSize);
    const std::int32_t CoveredSize = checked::Sub(CheckSize, 2);
    // In a byte-swapped image the pair holding the sum is still exchanged at this point.
    std::size_t HighAt = checked::Index(CoveredSize, Region.size());
    std::size_t LowAt = checked::Index(std::int64_t{CoveredSize} + 1, Region.size());
    if (Swapped) {
        std::swap(HighAt, LowAt);
    }
    const auto CheckCRC = static_cast<std::uint16_t>(Region[HighAt] << 8 | Region[LowAt]);
    Log.LogMessage(Format("Existing CRC: %4.4X", unsigned{CheckCRC}));

    if (Swapped) {
        SwapPairs(Region);
        Log.LogMessage("Byte-swapping applied to data.");
    }
    const std::uint16_t ResultCRC = Crc16(Region, CoveredSize);
    Log.LogMessage(Format("Calculated CRC: %4.4X", unsigned{ResultCRC}));

    if (ResultCRC == CheckCRC) {
        Log.LogMessage("CRC is already correct.");
        return CheckOutcome::SumsCorrect;
    }
    Log.LogMessage(MismatchLine(Mode));
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    // The sum goes in high byte first while the region is in normal order; exchanging the
    // region back then leaves the file's own byte order everywhere.
    Region[static_cast<std::size_t>(CoveredSize)] = static_cast<std::uint8_t>(ResultCRC >> 8);
    Region[static_cast<std::size_t>(CoveredSize) + 1] = static_cast<std::uint8_t>(ResultCRC);
    if (Swapped) {
        SwapPairs(Region);
    }
    RewriteImage(FileStream, checked::First(std::span<const std::uint8_t>(Data), FileSize), Log);
    return CheckOutcome::SumsRepaired;
}

}  // namespace quorvex::detail
