#include "engine/crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

// CRC-16/XMODEM of "1234567" is 86D6, by the model's own loop too: the two bytes after it are
// not read.
TEST(Crc16, UsesOnlyTheFirstLengthBytes) {
    EXPECT_EQ(Crc16(Ascii("123456789"), 7), 0x86D6);
    EXPECT_EQ(ReferenceCrc(Crc16Model, Ascii("1234567")), 0x86D6);
    EXPECT_EQ(Crc16Segmented(Ascii("123456789"), 7), 0x86D6);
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

// Contents the faster passes are held to the bit loop on: pseudo-random bytes, and the two
// values whose registers take the feedback never (00) or from the first byte on (FF).
std::vector<std::pair<std::string, Bytes>> Contents(std::size_t Size) {
    return {{"random", test::MakeRaw(Size, {})},
            {"all 00", Bytes(Size, 0x00)},
            {"all FF", Bytes(Size, 0xFF)}};
}

// Every length up to Short, the lengths on either side of multiples of Round (where a pass
// gains a step or loses its tail), and the given ones.
std::vector<std::int32_t> LengthsToTry(std::int32_t Short, std::int32_t Round,
                                       std::initializer_list<std::int32_t> Given) {
    std::vector<std::int32_t> Lengths;
    for (std::int32_t Length = 0; Length <= Short; ++Length) {
        Lengths.push_back(Length);
    }
    for (const std::int32_t Multiple : {7, 8, 9, 64, 1000, 4097}) {
        for (const std::int32_t Offset : {-1, 0, 1}) {
            Lengths.push_back(Multiple * Round + Offset);
        }
    }
    Lengths.insert(Lengths.end(), Given);
    return Lengths;
}

Bytes FirstBytes(const Bytes& Data, std::size_t Count) {
    return Bytes(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(Count));
}

// Each pass gets a copy of exactly the bytes it may read, so a read past them shows under the
// sanitizers. A region pass steps 32 segments of two bytes (64 bytes a step).
TEST(Crc16Segmented, EqualsTheBitLoopForEveryLengthAndContent) {
    const std::vector<std::int32_t> Lengths =
        LengthsToTry(400, 64, {262142, 262144, 524286, 524288});
    for (const auto& [Name, Full] : Contents(test::Size512K)) {
        for (const std::int32_t Length : Lengths) {
            const Bytes Exact = FirstBytes(Full, static_cast<std::size_t>(Length));
            EXPECT_EQ(Crc16Segmented(Exact, Length), Crc16(Exact, Length))
                << Name << ", length " << Length;
        }
    }
}

TEST(Crc16Segmented, TakesTheBitLoopsLengthsAndErrors) {
    const Bytes Data = test::MakeRaw(5000, {});
    EXPECT_EQ(Crc16Segmented(Ascii("123456789"), 9), Crc16Model.Check);
    EXPECT_EQ(Crc16Segmented(Data, 4099), Crc16(Data, 4099));
    for (const std::int32_t Length : {0, -1, -2, INT32_MIN + 1}) {
        EXPECT_EQ(Crc16Segmented(Bytes{}, Length), 0) << Length;
        EXPECT_EQ(Crc16Segmented(Data, Length), 0) << Length;
    }
    EXPECT_THROW(Crc16Segmented(Ascii("123456789"), 10), RangeCheckError);
    EXPECT_THROW(Crc16Segmented(Bytes{}, 1), RangeCheckError);
    EXPECT_THROW(Crc16Segmented(Ascii("1"), INT32_MIN), IntegerOverflowError);
}

// Lane K of Image: its bytes at LaneCount * I + K.
Bytes LaneOf(const Bytes& Image, std::size_t LaneCount, std::size_t K) {
    Bytes Lane;
    for (std::size_t I = K; I < Image.size(); I += LaneCount) {
        Lane.push_back(Image[I]);
    }
    return Lane;
}

template <std::size_t LaneCount>
void ExpectEachLaneEqualsTheBitLoop(const std::string& Name, const Bytes& Full,
                                    std::int32_t Length) {
    const Bytes Exact = FirstBytes(Full, LaneCount * static_cast<std::size_t>(Length));
    const std::array<std::uint16_t, LaneCount> Sums = Crc16Lanes<LaneCount>(Exact, Length);
    for (std::size_t K = 0; K < LaneCount; ++K) {
        EXPECT_EQ(Sums[K], Crc16(LaneOf(Exact, LaneCount, K), Length))
            << Name << ", " << LaneCount << " lanes, lane " << K << ", length " << Length;
    }
}

// A lane pass steps 16 segments of each of two lanes, or 8 of each of four, a byte a step.
TEST(Crc16Lanes, EachLaneEqualsTheBitLoopForEveryLengthAndContent) {
    const std::vector<std::int32_t> Lengths = LengthsToTry(300, 16, {131070, 131072});
    for (const auto& [Name, Full] : Contents(test::Size512K)) {
        for (const std::int32_t Length : Lengths) {
            ExpectEachLaneEqualsTheBitLoop<2>(Name, Full, Length);
            ExpectEachLaneEqualsTheBitLoop<4>(Name, Full, Length);
        }
    }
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
