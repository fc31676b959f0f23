#include "engine/crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/self_test.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;

// A textbook CRC driven by every parameter of a model, reflections and final XOR included, so
// the engine's fixed form is held to the model rather than to itself.
std::uint16_t ReferenceCrc(const CrcModel& Model, std::span<const std::uint8_t> Data) {
    auto Reflect = [](std::uint32_t Value, int Bits) {
        std::uint32_t Out = 0;
        for (int I = 0; I < Bits; ++I) {
            Out = (Out << 1) | ((Value >> I) & 1u);
        }
        return Out;
    };
    std::uint32_t Crc = Model.Init;
    for (std::uint8_t Byte : Data) {
        const std::uint32_t In = Model.RefIn ? Reflect(Byte, 8) : Byte;
        for (int Bit = 7; Bit >= 0; --Bit) {
            const bool Top = ((Crc >> (Model.Width - 1)) ^ (In >> Bit)) & 1u;
            Crc = (Crc << 1) & 0xFFFFu;
            if (Top) {
                Crc ^= Model.Poly & 0xFFFFu;
            }
        }
    }
    if (Model.RefOut) {
        Crc = Reflect(Crc, Model.Width);
    }
    return static_cast<std::uint16_t>(Crc ^ Model.XorOut);
}

Bytes Ascii(const std::string& Text) {
    return Bytes(Text.begin(), Text.end());
}

TEST(Crc16, MatchesPublishedCheckValueAndReferenceLoop) {
    const Bytes Check = Ascii("123456789");
    EXPECT_EQ(Crc16(Check, 9), Crc16Model.Check);
    EXPECT_EQ(ReferenceCrc(Crc16Model, Check), Crc16Model.Check);

    const Bytes Data = test::MakeRaw(4099, {});
    for (const std::int32_t Length : {1, 2, 3, 255, 256, 4097, 4099}) {
        EXPECT_EQ(Crc16(Data, Length),
                  ReferenceCrc(Crc16Model, std::span(Data).first(static_cast<std::size_t>(Length))))
            << "Length " << Length;
    }
}

TEST(Crc16, KnownSingleBytes) {
    struct Case {
        std::uint8_t Byte;
        std::uint16_t Crc;
    };
    for (const Case& C :
         {Case{0x00, 0x0000}, Case{0x01, 0x1021}, Case{0xFF, 0x1EF0}, Case{0x41, 0x58E5}}) {
        EXPECT_EQ(Crc16(Bytes{C.Byte}, 1), C.Crc) << int{C.Byte};
    }
}

TEST(Crc16, UsesOnlyTheFirstLengthBytes) {
    EXPECT_EQ(Crc16(Ascii("123456789"), 7), Crc16(Ascii("1234567"), 7));
}

TEST(Crc16, EmptyOrNegativeLengthReadsNothing) {
    for (const std::int32_t Length : {0, -1, -2, INT32_MIN + 1}) {
        EXPECT_EQ(Crc16(Bytes{}, Length), 0) << Length;
        EXPECT_EQ(Crc16(Ascii("123"), Length), 0) << Length;
        EXPECT_EQ(BytesToHex(Bytes{}, Length), "") << Length;
    }
}

TEST(Crc16, LengthPastTheEndIsARangeError) {
    EXPECT_THROW(Crc16(Ascii("123456789"), 10), RangeCheckError);
    EXPECT_THROW(Crc16(Bytes{}, 1), RangeCheckError);
    EXPECT_THROW(BytesToHex(Ascii("12"), 3), RangeCheckError);
}

TEST(Crc16, SmallestLengthOverflows) {
    EXPECT_THROW(Crc16(Ascii("1"), INT32_MIN), IntegerOverflowError);
    EXPECT_THROW(BytesToHex(Ascii("1"), INT32_MIN), IntegerOverflowError);
    EXPECT_EQ(test::ErrorMessage([] { Crc16(Bytes{}, INT32_MIN); }), "Integer overflow");
}

// The lanes stepped side by side give what the reference loop gives for each lane alone.
TEST(Crc16Lanes, EachLaneMatchesTheReferenceLoopOnThatLane) {
    const Bytes Data = test::MakeRaw(4 * 1000 + 3, {});
    const auto Lane = [&Data](std::size_t Count, std::size_t K, std::size_t Length) {
        Bytes Out;
        for (std::size_t I = 0; I < Length; ++I) {
            Out.push_back(Data[Count * I + K]);
        }
        return ReferenceCrc(Crc16Model, Out);
    };
    const std::array<std::uint16_t, 2> Two = Crc16Lanes<2>(Data, 2001);
    const std::array<std::uint16_t, 4> Four = Crc16Lanes<4>(Data, 1000);
    for (std::size_t K = 0; K < 2; ++K) {
        EXPECT_EQ(Two[K], Lane(2, K, 2001));
    }
    for (std::size_t K = 0; K < 4; ++K) {
        EXPECT_EQ(Four[K], Lane(4, K, 1000));
    }
    EXPECT_EQ(Crc16Lanes<4>(Data, 0), (std::array<std::uint16_t, 4>{}));
    EXPECT_THROW(Crc16Lanes<4>(Data, 1001), RangeCheckError);
    EXPECT_THROW(Crc16Lanes<2>(Data, -1), RangeCheckError);
}

TEST(BytesToHex, UpperCasePairsSeparatedByBlanks) {
    const Bytes Start{0x60, 0x2E, 0x04, 0x04, 0xAB};
    EXPECT_EQ(BytesToHex(Start, 4), "60 2E 04 04");
    EXPECT_EQ(BytesToHex(Start, 1), "60");
    EXPECT_EQ(BytesToHex(Start, 0), "");
    EXPECT_EQ(BytesToHex(Bytes{0x0A, 0xfe}, 2), "0A FE");
}

TEST(SelfTest, EachRunAppendsAnEmptyLineAndTheResult) {
    test::RecordingLog Log;
    RunSelfTest(Log);
    RunSelfTest(Log);
    const std::string Result = "CRC test value for \"123456789\": 31C3 (Expected: 31C3)";
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"", Result, "", Result}));
}

}  // namespace
}  // namespace quorvex
