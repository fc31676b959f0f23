#include "engine/whole_image.h"

#include <array>
#include <vector>

#include "engine/checked.h"
#include "engine/chips.h"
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
    if (!Swapped) {
        return {Stored, Crc16Segmented(Region, CoveredSize)};
    }
    // The sum covers the machine's byte order; Image is only read here, so its swap is a copy.
    std::vector<std::uint8_t> Normal(Region.begin(), Region.end());
    SwapBytePairs(Normal);
    return {Stored, Crc16Segmented(Normal, CoveredSize)};
}

}  // namespace quorvex

namespace quorvex::detail {

CheckOutcome CheckWholeImage(std::span<std::uint8_t> Data, std::int32_t CheckSize,
                             std::int32_t FileSize, bool Swapped, ImageStream& FileStream,
                             LogSink& Log, RepairMode Mode) {
    Log.LogMessage(Format("Performing CRC check with CHECKSIZE = %d bytes.", CheckSize));
    const std::span<std::uint8_t> Region =
        checked::First(checked::First(Data, FileSize), CheckSize);
    const std::int32_t CoveredSize = checked::Sub(CheckSize, 2);
    // CoveredSize >= 0 puts both sum bytes inside the region.
    const std::size_t SumAt = checked::Index(CoveredSize, Region.size());
    // The sum's pair as the file holds it; in a byte-swapped image its bytes stand exchanged.
    const std::array<std::uint8_t, 2> Original{Region[SumAt], Region[SumAt + 1]};
    const std::uint16_t CheckCRC = StoredSum(Region, SumAt, Swapped);
    Log.LogMessage(Format("Existing CRC: %4.4X", unsigned{CheckCRC}));

    if (Swapped) {
        SwapBytePairs(Region);
        Log.LogMessage("Byte-swapping applied to data.");
    }
    const std::uint16_t ResultCRC = Crc16Segmented(Region, CoveredSize);
    Log.LogMessage(Format("Calculated CRC: %4.4X", unsigned{ResultCRC}));

    if (ResultCRC == CheckCRC) {
        Log.LogMessage(AlreadyCorrectLine);
        return CheckOutcome::SumsCorrect;
    }
    Log.LogMessage(MismatchLine(Mode));
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    // The file keeps its own byte order: a byte-swapped image gets the sum's low byte first.
    const auto High = static_cast<std::uint8_t>(ResultCRC >> 8);
    const auto Low = static_cast<std::uint8_t>(ResultCRC);
    const std::array<std::uint8_t, 2> SumBytes =
        Swapped ? std::array<std::uint8_t, 2>{Low, High} : std::array<std::uint8_t, 2>{High, Low};
    WriteSums(FileStream, static_cast<std::int64_t>(SumAt), SumBytes, Original, Log, Mode);
    return CheckOutcome::SumsRepaired;
}

}  // namespace quorvex::detail
