#include "engine/self_test.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/crc16.h"
#include "engine/format.h"

namespace quorvex {

namespace {

constexpr std::array<std::uint8_t, 9> TestData{'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The text after leading zeros, which leave a register that starts at zero as it is: long
// enough that the fast passes step their vectors, in one lane or interleaved in each of N.
std::vector<std::uint8_t> PaddedLanes(std::size_t LaneCount) {
    constexpr std::size_t Padding = 4096;
    std::vector<std::uint8_t> Lanes((Padding + TestData.size()) * LaneCount);
    for (std::size_t I = 0; I < TestData.size(); ++I) {
        for (std::size_t Lane = 0; Lane < LaneCount; ++Lane) {
            Lanes[(Padding + I) * LaneCount + Lane] = TestData[I];
        }
    }
    return Lanes;
}

// Whether the passes that every real check uses give the check value too.
bool FastPassesAgree() {
    const auto Length = static_cast<std::int32_t>(PaddedLanes(1).size());
    if (Crc16Segmented(PaddedLanes(1), Length) != Crc16Model.Check) {
        return false;
    }
    for (const std::uint16_t Sum : Crc16Lanes<2>(PaddedLanes(2), Length)) {
        if (Sum != Crc16Model.Check) {
            return false;
        }
    }
    for (const std::uint16_t Sum : Crc16Lanes<4>(PaddedLanes(4), Length)) {
        if (Sum != Crc16Model.Check) {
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
