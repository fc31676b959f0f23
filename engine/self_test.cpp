#include "engine/self_test.h"

#include <array>
#include <cstdint>

#include "engine/crc16.h"
#include "engine/format.h"

namespace quorvex {

void RunSelfTest(LogSink& Log) {
    const std::array<std::uint8_t, 9> TestData{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::uint16_t TestCRC = Crc16(TestData, static_cast<std::int32_t>(TestData.size()));
    // The result has width 4 filled with blanks, not zeros: the correct value fills all four
    // places anyway. The expected value is the check value of the CRC model.
    Log.LogMessage("");
    Log.LogMessage(Format("CRC test value for \"123456789\": %4X (Expected: %4.4X)",
                          unsigned{TestCRC}, unsigned{Crc16Model.Check}));
}

}  // namespace quorvex
