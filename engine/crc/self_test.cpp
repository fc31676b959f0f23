#include "engine/crc/self_test.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/format.h"
#include "engine/crc/crc16.h"
#include "engine/crc/crc16_forms.h"

namespace quorvex {

namespace {

constexpr std::array<std::uint8_t, 9> TestData{'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The text after bytes whose CRC is zero, which leave a register that starts at zero as it is:
// zeros, and here and there the three bytes 01 10 21 of the polynomial itself, a multiple of
// it. They stand at other places in each lane, so that the fast passes' main loops have
// something to get wrong, in one lane or interleaved in each of N, and a mixed-up lane shows.
// The text ends on a pair's end, so that a region read with its pairs exchanged is a whole
// number of pairs.
std::vector<std::uint8_t> PaddedLanes(std::size_t LaneCount) {
    constexpr std::size_t Padding = 4095;
    constexpr std::array<std::uint8_t, 3> Poly{Crc16Model.Poly >> 16, Crc16Model.Poly >> 8 & 0xFF,
                                               Crc16Model.Poly & 0xFF};
    std::vector<std::uint8_t> Lanes((Padding + TestData.size()) * LaneCount);
    const auto Put = [&](std::size_t Lane, std::size_t At, std::span<const std::uint8_t> Bytes) {
        for (std::size_t I = 0; I < Bytes.size(); ++I) {
            Lanes[(At + I) * LaneCount + Lane] = Bytes[I];
        }
    };
    for (std::size_t Lane = 0; Lane < LaneCount; ++Lane) {
        for (std::size_t At = 3 + 7 * Lane; At + Poly.size() <= Padding; At += 101) {
            Put(Lane, At, Poly);
        }
        Put(Lane, Padding, TestData);
    }
    return Lanes;
}

template <std::size_t N>
bool AllAreTheCheckValue(const std::array<std::uint16_t, N>& Sums) {
    return std::all_of(Sums.begin(), Sums.end(),
                       [](std::uint16_t Sum) { return Sum == Crc16Model.Check; });
}

// Whether every form of the passes that real checks use, that this processor has, gives the
// check value too: over a region, a region whose pairs are exchanged, two lanes and four.
bool FastPassesAgree() {
    const std::vector<std::uint8_t> Region = PaddedLanes(1);
    std::vector<std::uint8_t> Swapped = Region;
    SwapBytePairs(Swapped);
    const auto Length = static_cast<std::int32_t>(Region.size());
    for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
        if (Crc16Fast(Region, Length, *Form) != Crc16Model.Check ||
            Crc16FastSwapped(Swapped, Length, *Form) != Crc16Model.Check ||
            !AllAreTheCheckValue(Crc16Lanes<2>(PaddedLanes(2), Length, *Form)) ||
            !AllAreTheCheckValue(Crc16Lanes<4>(PaddedLanes(4), Length, *Form))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void RunSelfTest(LogSink& Log) {
    const std::uint16_t TestCRC = Crc16(TestData, static_cast<std::int32_t>(TestData.size()));
    // The result has width 4 filled with blanks, not zeros: the correct value fills all four
    // places anyway. The expected value is the check value of the CRC model.
    Log.LogMessage("");
    Log.LogMessage(Format("CRC test value for \"123456789\": %4X (Expected: %4.4X)",
                          unsigned{TestCRC}, unsigned{Crc16Model.Check}));
    if (!FastPassesAgree()) {
        Log.LogMessage("The fast CRC passes do not give the expected value: checks are wrong.");
    }
}

}  // namespace quorvex
