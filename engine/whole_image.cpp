#include "engine/whole_image.h"

#include <array>

#include "engine/checked.h"
#include "engine/crc16.h"
#include "engine/format.h"
#include "engine/sum_reading.h"
#include "engine/sum_write.h"

namespace quorvex {

namespace {

// The sum as the file holds it at SumAt, high byte first in normal byte order.
std::uint16_t StoredSum(std::span<const std::uint8_t> Region, std::size_t SumAt, bool Swapped) {
    const std::uint8_t First = Region[SumAt], Second = Region[SumAt + 1];
    return static_cast<std::uint16_t>(Swapped ? Second << 8 | First : First << 8 | Second);
}

}  // namespace

SumReading ReadRegionSum(std::span<const std::uint8_t> Image, std::int32_t CheckSize,
                         bool Swapped) {
    const std::span<const std::uint8_t> Region = checked::First(Image, CheckSize);
    const std::int32_t CoveredSize = checked::Sub(CheckSize, 2);
    const std::size_t SumAt = checked::Index(CoveredSize, Region.size());
    const std::uint16_t Stored = StoredSum(Region, SumAt, Swapped);
    // The sum covers the machine's byte order, which the swapped pass reads the pairs in.
    return {Stored,
            Swapped ? Crc16FastSwapped(Region, CoveredSize) : Crc16Fast(Region, CoveredSize)};
}

}  // namespace quorvex

namespace quorvex::detail {

bool LogRegionCheck(const SumEntry& Sum, std::int32_t CheckSize, bool Swapped, LogSink& Log,
                    RepairMode Mode) {
    Log.LogMessage(Format("Performing CRC check with CHECKSIZE = %d bytes.", CheckSize));
    Log.LogMessage(Format("Existing CRC: %4.4X", unsigned{Sum.Stored}));
    if (Swapped) {
        Log.LogMessage("Byte-swapping applied to data.");
    }
    Log.LogMessage(Format("Calculated CRC: %4.4X", unsigned{Sum.Calculated}));
    if (!Sum.Wrong()) {
        Log.LogMessage(AlreadyCorrectLine);
        return false;
    }
    Log.LogMessage(MismatchLine(Mode));
    return true;
}

}  // namespace quorvex::detail
