#include "engine/sums/sum_reading.h"

#include <array>

#include "engine/base/checked.h"
#include "engine/base/errors.h"
#include "engine/base/interleaving.h"
#include "engine/crc/crc16.h"

namespace quorvex {

namespace {

// The sum whose high and low byte stand at At in Image.
std::uint16_t StoredAt(std::span<const std::uint8_t> Image, const std::array<std::size_t, 2>& At) {
    return static_cast<std::uint16_t>(Image[At[0]] << 8 | Image[At[1]]);
}

// Each lane's sum is its last two bytes, high byte first, where the map of interleaved lanes
// puts them: the last 2N bytes of the interleaved part hold the N sums, first the high bytes of
// lanes 0 to N-1, then their low bytes. The lanes are read where they stand in the image: no
// lane is copied out.
template <std::size_t N>
std::vector<SumReading> ReadSums(std::span<const std::uint8_t> Image) {
    const auto LaneSize = checked::Narrow<std::int32_t>(Image.size() / N);
    if (LaneSize < 2) {
        throw RangeCheckError();
    }
    const std::array<std::uint16_t, N> Calculated = Crc16Lanes<N>(Image, LaneSize - 2);
    const auto PlaceOf = [](std::size_t Lane, std::int32_t Offset) {
        return static_cast<std::size_t>(OffsetInImage({Lane, Offset}, N));
    };
    std::vector<SumReading> Sums;
    for (std::size_t K = 0; K < N; ++K) {
        const std::array<std::size_t, 2> At{PlaceOf(K, LaneSize - 2), PlaceOf(K, LaneSize - 1)};
        Sums.push_back({At, StoredAt(Image, At), Calculated[K]});
    }
    return Sums;
}

}  // namespace

SumReading ReadRegionSum(std::span<const std::uint8_t> Image, std::int32_t CheckSize,
                         bool Swapped) {
    const std::span<const std::uint8_t> Region = checked::First(Image, CheckSize);
    const std::int32_t CoveredSize = checked::Sub(CheckSize, 2);
    const std::size_t SumAt = checked::Index(CoveredSize, Region.size());
    // The region's last two bytes, high byte first in normal byte order.
    const std::array<std::size_t, 2> At =
        Swapped ? std::array{SumAt + 1, SumAt} : std::array{SumAt, SumAt + 1};
    // The sum covers the machine's byte order, which the swapped pass reads the pairs in.
    return {At, StoredAt(Region, At),
            Swapped ? Crc16FastSwapped(Region, CoveredSize) : Crc16Fast(Region, CoveredSize)};
}

std::vector<SumReading> ReadLaneSums(std::span<const std::uint8_t> Image, std::size_t LaneCount) {
    if (LaneCount == 2) {
        return ReadSums<2>(Image);
    }
    if (LaneCount == 4) {
        return ReadSums<4>(Image);
    }
    throw RangeCheckError();
}

}  // namespace quorvex
