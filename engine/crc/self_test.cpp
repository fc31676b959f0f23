#include "engine/crc/self_test.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/format.h"
#include "engine/base/interleaving.h"
#include "engine/crc/crc16.h"
#include "engine/crc/crc16_forms.h"

namespace quorvex {

namespace {

constexpr std::array<std::uint8_t, 9> TestData{'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The text after bytes whose CRC is zero, which leave a register that starts at zero as it is:
// zeros, and here and there the three bytes 01 10 21 of the polynomial itself, a multiple of
// it, so that the fast passes' main loops have something to get wrong. The text ends on a
// pair's end, so that a region read with its pairs exchanged is a whole number of pairs.
constexpr std::size_t Padding = 4095;
constexpr std::size_t RegionSize = Padding + TestData.size();

std::vector<std::uint8_t> PaddedRegion() {
    constexpr std::array<std::uint8_t, 3> Poly{Crc16Model.Poly >> 16, Crc16Model.Poly >> 8 & 0xFF,
                                               Crc16Model.Poly & 0xFF};
    std::vector<std::uint8_t> Region(RegionSize);
    for (std::size_t At = 3; At + Poly.size() <= Padding; At += 101) {
        std::copy(Poly.begin(), Poly.end(), Region.begin() + static_cast<std::ptrdiff_t>(At));
    }
    std::copy(TestData.begin(), TestData.end(),
              Region.begin() + static_cast<std::ptrdiff_t>(Padding));
    return Region;
}

// LaneCount lanes of RegionSize bytes each, every lane a stream of its own, each byte where the
// map of interleaved lanes puts it: a pass that takes a byte from another lane, or from another
// place in its own, sums bytes that give another sum. (Lanes that all held one text would give
// one sum even to a pass that mixed them up.)
std::vector<std::uint8_t> DistinctLanes(std::size_t LaneCount) {
    std::vector<std::uint8_t> Lanes(RegionSize * LaneCount);
    for (std::size_t Lane = 0; Lane < LaneCount; ++Lane) {
        std::uint32_t State = 0x9E3779B9u * static_cast<std::uint32_t>(Lane + 1);
        for (std::size_t I = 0; I < RegionSize; ++I) {
            State = State * 1664525u + 1013904223u;
            const ChipPlace Place{Lane, static_cast<std::int64_t>(I)};
            Lanes[static_cast<std::size_t>(OffsetInImage(Place, LaneCount))] =
                static_cast<std::uint8_t>(State >> 24);
        }
    }
    return Lanes;
}

// The sum of each lane of Lanes by the bit loop, over the lane's bytes as the map of interleaved
// lanes takes them out, which the passes do not use: they take each lane's bytes where they
// stand, by strides of their own.
template <std::size_t N>
std::array<std::uint16_t, N> LaneSumsByBitLoop(const std::vector<std::uint8_t>& Lanes) {
    std::array<std::uint16_t, N> Sums{};
    std::vector<std::uint8_t> Lane(Lanes.size() / N);
    for (std::size_t K = 0; K < N; ++K) {
        for (std::size_t I = 0; I < Lane.size(); ++I) {
            Lane[I] = Lanes[static_cast<std::size_t>(
                OffsetInImage({K, static_cast<std::int64_t>(I)}, N))];
        }
        Sums[K] = Crc16(Lane, static_cast<std::int32_t>(Lane.size()));
    }
    return Sums;
}

// Whether every form of the passes that real checks use, that this processor has, gives what
// the bit loop gives: the check value over a region and over a region whose pairs are
// exchanged, and each lane's own sum over two lanes and four.
bool FastPassesAgree() {
    const std::vector<std::uint8_t> Region = PaddedRegion();
    std::vector<std::uint8_t> Swapped = Region;
    SwapBytePairs(Swapped);
    const std::vector<std::uint8_t> Two = DistinctLanes(2), Four = DistinctLanes(4);
    const auto TwoSums = LaneSumsByBitLoop<2>(Two);
    const auto FourSums = LaneSumsByBitLoop<4>(Four);
    const auto Length = static_cast<std::int32_t>(RegionSize);
    for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
        if (Crc16Fast(Region, Length, *Form) != Crc16Model.Check ||
            Crc16FastSwapped(Swapped, Length, *Form) != Crc16Model.Check ||
            Crc16Lanes<2>(Two, Length, *Form) != TwoSums ||
            Crc16Lanes<4>(Four, Length, *Form) != FourSums) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool RunSelfTest(LogSink& Log) {
    const std::uint16_t TestCRC = Crc16(TestData, static_cast<std::int32_t>(TestData.size()));
    // The result has width 4 filled with blanks, not zeros: the correct value fills all four
    // places anyway. The expected value is the check value of the CRC model.
    Log.LogMessage("");
    Log.LogMessage(Format("CRC test value for \"123456789\": %4X (Expected: %4.4X)",
                          unsigned{TestCRC}, unsigned{Crc16Model.Check}));
    const bool Agree = FastPassesAgree();
    if (!Agree) {
        Log.LogMessage("The fast CRC passes do not give the expected value: checks are wrong.");
    }
    return Agree && TestCRC == Crc16Model.Check;
}

}  // namespace quorvex
