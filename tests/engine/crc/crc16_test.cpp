#include "engine/crc/crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/crc/crc16_algebra.h"
#include "engine/crc/crc16_forms.h"
#include "engine/crc/self_test.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"
#include "testing/wrong_crc_forms.h"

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

// The constants of the folding passes come from XPowerMod and XPowerQuotient. The bit loop
// computes x^k mod P by itself: the byte 2^b followed by j zero bytes is the polynomial
// x^(b + 8j), whose CRC is x^(b + 8j + 16) mod P.
TEST(Crc16Algebra, PowersOfXAreTheBitLoopsRemainders) {
    for (std::uint64_t Exponent = 16; Exponent < 16 + 8 * 300; ++Exponent) {
        const std::uint64_t Bit = (Exponent - 16) % 8, ZeroBytes = (Exponent - 16) / 8;
        Bytes Message(1 + ZeroBytes, 0x00);
        Message[0] = static_cast<std::uint8_t>(1u << Bit);
        ASSERT_EQ(crc16_algebra::XPowerMod(Exponent),
                  Crc16(Message, static_cast<std::int32_t>(Message.size())))
            << "x^" << Exponent;
    }
}

// The product of two polynomials of degree below 64, carry-less, as (high, low) 64-bit words.
std::pair<std::uint64_t, std::uint64_t> CarrylessProduct(std::uint64_t A, std::uint64_t B) {
    std::uint64_t High = 0, Low = 0;
    for (int Bit = 0; Bit < 64; ++Bit) {
        if ((B >> Bit & 1) != 0) {
            Low ^= A << Bit;
            High ^= Bit == 0 ? 0 : A >> (64 - Bit);
        }
    }
    return {High, Low};
}

// x^k = (x^k / P) * P + (x^k mod P), for the reciprocal that the Barrett reduction takes.
TEST(Crc16Algebra, QuotientTimesPolyPlusRemainderIsThePower) {
    for (const int Exponent : {16, 17, 31, 48, 63}) {
        const auto [High, Low] =
            CarrylessProduct(crc16_algebra::XPowerQuotient(Exponent), Crc16Model.Poly);
        EXPECT_EQ(High, 0u) << Exponent;
        EXPECT_EQ(Low ^ crc16_algebra::XPowerMod(static_cast<std::uint64_t>(Exponent)),
                  std::uint64_t{1} << Exponent)
            << Exponent;
    }
    const auto [High, Low] = CarrylessProduct(crc16_algebra::XPowerQuotient(64), Crc16Model.Poly);
    EXPECT_EQ(High, 1u);
    EXPECT_EQ(Low, crc16_algebra::XPowerMod(64));
}

// Contents the faster passes are held to the bit loop on: pseudo-random bytes, and the two
// values whose registers take the feedback never (00) or from the first byte on (FF).
std::vector<std::pair<std::string, Bytes>> Contents(std::size_t Size) {
    return {{"random", test::MakeRaw(Size, {})},
            {"all 00", Bytes(Size, 0x00)},
            {"all FF", Bytes(Size, 0xFF)}};
}

// Every length up to 400, the lengths on either side of multiples of Round (where a pass
// gains a step or loses its tail), and the given ones.
std::vector<std::int32_t> LengthsToTry(std::int32_t Round,
                                       std::initializer_list<std::int32_t> Given) {
    std::vector<std::int32_t> Lengths;
    for (std::int32_t Length = 0; Length <= 400; ++Length) {
        Lengths.push_back(Length);
    }
    for (const std::int32_t Multiple : {1, 2, 3, 4, 7, 8, 9, 16, 17, 64, 1000, 4097}) {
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

Bytes PairsExchanged(Bytes Data) {
    SwapBytePairs(Data);
    return Data;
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
void ExpectEachLaneEqualsTheBitLoop(const Crc16Form& Form, const Bytes& Full, std::int32_t Length) {
    if (LaneCount * static_cast<std::size_t>(Length) > Full.size()) {
        return;  // a length of two lanes' that four lanes' bytes do not reach
    }
    const Bytes Exact = FirstBytes(Full, LaneCount * static_cast<std::size_t>(Length));
    const std::array<std::uint16_t, LaneCount> Sums = Crc16Lanes<LaneCount>(Exact, Length, Form);
    for (std::size_t K = 0; K < LaneCount; ++K) {
        EXPECT_EQ(Sums[K], Crc16(LaneOf(Exact, LaneCount, K), Length))
            << LaneCount << " lanes, lane " << K << ", length " << Length;
    }
}

// Each form this processor has, held to the bit loop at every length up to 400, around the
// lengths where a pass's loops gain or lose a round, and at every image size: over a region,
// over a region whose pairs are exchanged, and in each of two and four lanes. Each pass gets a
// copy of exactly the bytes it may read, so a read past them shows under the sanitizers. The
// 128-bit fold takes 128 bytes of the image a round (16 a lane a chunk) and goes on a chunk at a
// time, the 256-bit and 512-bit folds 256 and 512 before the 128-bit fold's chunks, and the
// portable form 64: of a region, or 32 of each of two lanes or 16 of each of four.
TEST(Crc16Forms, EveryFormEqualsTheBitLoopForEveryLengthAndContent) {
    const std::vector<std::int32_t> RegionLengths =
        LengthsToTry(64, {262142, 262144, 524286, 524288});
    const std::vector<std::int32_t> LaneLengths = LengthsToTry(32, {65534, 131070, 131072});
    const auto Everything = Contents(test::Size512K);
    for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
        SCOPED_TRACE(Form->Name);
        for (const auto& [Name, Full] : Everything) {
            SCOPED_TRACE(Name);
            for (const std::int32_t Length : RegionLengths) {
                const auto Size = static_cast<std::size_t>(Length);
                const Bytes Exact = FirstBytes(Full, Size);
                EXPECT_EQ(Crc16Fast(Exact, Length, *Form), Crc16(Exact, Length))
                    << "length " << Length;
                const Bytes Pairs = FirstBytes(Full, Size + Size % 2);
                EXPECT_EQ(Crc16FastSwapped(Pairs, Length, *Form),
                          Crc16(PairsExchanged(Pairs), Length))
                    << "pairs exchanged, length " << Length;
            }
            for (const std::int32_t Length : LaneLengths) {
                ExpectEachLaneEqualsTheBitLoop<2>(*Form, Full, Length);
                ExpectEachLaneEqualsTheBitLoop<4>(*Form, Full, Length);
            }
        }
    }
}

// Bytes that start Offset bytes past a 64-byte boundary and end where their allocation ends,
// so that a pass that reads past them shows under the sanitizers.
class PlacedBytes {
  public:
    PlacedBytes(std::span<const std::uint8_t> Content, std::size_t Offset)
        : Offset_(Offset),
          Size_(Content.size()),
          Block_(static_cast<std::uint8_t*>(
              ::operator new (Offset + Content.size() + 1, std::align_val_t{64}))) {
        std::copy(Content.begin(), Content.end(), Block_ + Offset);
    }
    ~PlacedBytes() { ::operator delete (Block_, std::align_val_t{64}); }
    PlacedBytes(const PlacedBytes&) = delete;
    PlacedBytes& operator=(const PlacedBytes&) = delete;
    ByteView View() const { return {Block_ + Offset_, Size_}; }

  private:
    std::size_t Offset_, Size_;
    std::uint8_t* Block_;
};

// After crc_kunit: at every start offset modulo 64, random lengths, short and long, with
// random content, each pass of each form against the bit loop over the same bytes taken out.
TEST(Crc16Forms, EveryFormEqualsTheBitLoopAtEveryStartOffset) {
    std::mt19937 Random(20261218);
    const Bytes Source = test::MakeRaw(4 * 9000, {});
    for (std::size_t Offset = 0; Offset < 64; ++Offset) {
        for (int Try = 0; Try < 6; ++Try) {
            const auto Length = static_cast<std::int32_t>(
                std::uniform_int_distribution<int>(0, Try < 4 ? 300 : 9000)(Random));
            const auto Size = static_cast<std::size_t>(Length);
            const std::uint8_t* const From = Source.data() + Try;
            const PlacedBytes Region(std::span(From, Size), Offset);
            const PlacedBytes Pairs(std::span(From, Size + Size % 2), Offset);
            const PlacedBytes Two(std::span(From, 2 * Size), Offset);
            const PlacedBytes Four(std::span(From, 4 * Size), Offset);
            const Bytes Exchanged = PairsExchanged(Bytes(From, From + Size + Size % 2));
            for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
                SCOPED_TRACE(std::string(Form->Name) + ", offset " + std::to_string(Offset) +
                             ", length " + std::to_string(Length));
                ASSERT_EQ(Crc16Fast(Region.View(), Length, *Form), Crc16(Region.View(), Length));
                ASSERT_EQ(Crc16FastSwapped(Pairs.View(), Length, *Form), Crc16(Exchanged, Length));
                const auto TwoSums = Crc16Lanes<2>(Two.View(), Length, *Form);
                const auto FourSums = Crc16Lanes<4>(Four.View(), Length, *Form);
                const Bytes TwoBytes(Two.View().begin(), Two.View().end());
                const Bytes FourBytes(Four.View().begin(), Four.View().end());
                for (std::size_t K = 0; K < 4; ++K) {
                    if (K < 2) {
                        ASSERT_EQ(TwoSums[K], Crc16(LaneOf(TwoBytes, 2, K), Length)) << K;
                    }
                    ASSERT_EQ(FourSums[K], Crc16(LaneOf(FourBytes, 4, K), Length)) << K;
                }
            }
        }
    }
}

// After crcany's crc_comb: a CRC continued across calls. The register after A, which any
// starting value is (two bytes give every register), goes on over B as CRC(A) * x^(8|B|) +
// CRC(B) mod P; a message cut at random places into pieces, each piece summed by a pass of the
// form and joined so, at pieces' starts and ends of every alignment, gives the bit loop's sum of
// the whole.
TEST(Crc16Forms, ACrcContinuedAcrossCallsIsTheWholeMessages) {
    std::mt19937 Random(39);
    const Bytes Message = test::MakeRaw(20000, {});
    for (int Try = 0; Try < 40; ++Try) {
        const auto Length = std::uniform_int_distribution<std::size_t>(0, Message.size())(Random);
        std::vector<std::size_t> Cuts{0, Length};
        for (int Cut = 0; Cut < 5; ++Cut) {
            Cuts.push_back(std::uniform_int_distribution<std::size_t>(0, Length)(Random));
        }
        std::sort(Cuts.begin(), Cuts.end());
        const std::uint16_t Whole = Crc16(Message, static_cast<std::int32_t>(Length));
        for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
            std::uint16_t Register = 0;
            for (std::size_t Piece = 0; Piece + 1 < Cuts.size(); ++Piece) {
                const std::size_t Size = Cuts[Piece + 1] - Cuts[Piece];
                const Bytes Exact(Message.begin() + static_cast<std::ptrdiff_t>(Cuts[Piece]),
                                  Message.begin() + static_cast<std::ptrdiff_t>(Cuts[Piece + 1]));
                Register =
                    crc16_algebra::MultiplyMod(Register, crc16_algebra::XPowerMod(8 * Size)) ^
                    Crc16Fast(Exact, static_cast<std::int32_t>(Size), *Form);
            }
            ASSERT_EQ(Register, Whole) << Form->Name << ", length " << Length;
        }
    }
}

// The residue: bytes followed by their own sum, high byte first, as an image stores it, sum to
// zero, in a region, a region whose pairs are exchanged and each lane; a pass that drops or
// doubles the last bytes gives anything but zero.
TEST(Crc16Forms, BytesFollowedByTheirSumSumToZero) {
    std::mt19937 Random(42);
    for (int Try = 0; Try < 60; ++Try) {
        const auto Length = std::uniform_int_distribution<std::size_t>(0, 5000)(Random) * 2;
        Bytes Region = test::MakeRaw(Length + 2, {});
        const std::uint16_t Sum = Crc16(Region, static_cast<std::int32_t>(Length));
        Region[Length] = static_cast<std::uint8_t>(Sum >> 8);
        Region[Length + 1] = static_cast<std::uint8_t>(Sum);
        const Bytes Swapped = PairsExchanged(Region);
        // Four lanes, each followed by its sum where an image keeps its lanes' sums.
        Bytes Lanes(4 * (Length + 2));
        for (std::size_t K = 0; K < 4; ++K) {
            Bytes Lane = test::MakeRaw(Length + 2, {static_cast<std::uint8_t>(K)});
            const std::uint16_t LaneSum = Crc16(Lane, static_cast<std::int32_t>(Length));
            Lane[Length] = static_cast<std::uint8_t>(LaneSum >> 8);
            Lane[Length + 1] = static_cast<std::uint8_t>(LaneSum);
            for (std::size_t I = 0; I < Lane.size(); ++I) {
                Lanes[4 * I + K] = Lane[I];
            }
        }
        const auto WithSum = static_cast<std::int32_t>(Length + 2);
        for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
            SCOPED_TRACE(std::string(Form->Name) + ", length " + std::to_string(Length));
            EXPECT_EQ(Crc16Fast(Region, WithSum, *Form), 0);
            EXPECT_EQ(Crc16FastSwapped(Swapped, WithSum, *Form), 0);
            EXPECT_EQ(Crc16Lanes<4>(Lanes, WithSum, *Form), (std::array<std::uint16_t, 4>{}));
        }
    }
}

TEST(Crc16Forms, EveryFormTakesTheBitLoopsLengthsAndErrors) {
    const Bytes Data = test::MakeRaw(5000, {});
    for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
        SCOPED_TRACE(Form->Name);
        EXPECT_EQ(Crc16Fast(Ascii("123456789"), 9, *Form), Crc16Model.Check);
        EXPECT_EQ(Crc16Fast(Ascii("123456789"), 7, *Form), 0x86D6);
        EXPECT_EQ(Crc16FastSwapped(Ascii("21436587?9"), 9, *Form), Crc16Model.Check);
        for (const std::int32_t Length : {0, -1, -2, INT32_MIN + 1}) {
            EXPECT_EQ(Crc16Fast(Bytes{}, Length, *Form), 0) << Length;
            EXPECT_EQ(Crc16FastSwapped(Data, Length, *Form), 0) << Length;
        }
        EXPECT_THROW(Crc16Fast(Ascii("123456789"), 10, *Form), RangeCheckError);
        EXPECT_THROW(Crc16Fast(Bytes{}, 1, *Form), RangeCheckError);
        EXPECT_THROW(Crc16Fast(Ascii("1"), INT32_MIN, *Form), IntegerOverflowError);
        // An odd length reads its last pair whole.
        EXPECT_THROW(Crc16FastSwapped(Ascii("214365879"), 9, *Form), RangeCheckError);
        EXPECT_THROW(Crc16FastSwapped(Ascii("1"), INT32_MIN, *Form), IntegerOverflowError);
        EXPECT_EQ(Crc16Lanes<4>(Data, 0, *Form), (std::array<std::uint16_t, 4>{}));
        EXPECT_THROW(Crc16Lanes<4>(Data, 1251, *Form), RangeCheckError);
        EXPECT_THROW(Crc16Lanes<2>(Data, -1, *Form), RangeCheckError);
    }
}

// Real checks take the last form, the widest fold that the processor has.
TEST(Crc16Forms, ChecksTakeTheFastestForm) {
    const auto Forms = Crc16FormsOfThisCpu();
    EXPECT_EQ(Forms.front(), &PortableCrc16Form);
    EXPECT_EQ(Forms.size(), 1 + CarrylessCrc16Forms().size());
    EXPECT_EQ(&FastestCrc16Form(), Forms.back());
}

// Each folding form is offered only where the processor has its instructions and the system
// saves its registers: one answer missing leaves the narrower forms.
TEST(Crc16Forms, TheFoldingFormsFollowWhatTheProcessorAnswers) {
    const X86Answers Every{
        .Leaf1Ecx = 0xFFFFFFFF, .Leaf7Ebx = 0xFFFFFFFF, .Leaf7Ecx = 0xFFFFFFFF, .SavedState = 0xFF};
    const struct {
        const char* Missing;
        X86Answers Answers;
        std::size_t Forms;
    } Cases[] = {
        {"nothing", Every, 3},
        {"PCLMULQDQ", {.Leaf1Ecx = ~2u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0xFF}, 0},
        {"SSE4.1",
         {.Leaf1Ecx = ~(1u << 19), .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0xFF},
         0},
        {"OSXSAVE",
         {.Leaf1Ecx = ~(1u << 27), .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0xFF},
         1},
        {"AVX2", {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~(1u << 5), .Leaf7Ecx = ~0u, .SavedState = 0xFF}, 1},
        {"VPCLMULQDQ",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~(1u << 10), .SavedState = 0xFF},
         1},
        {"the YMM state saved",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0xE3},
         1},
        {"AVX-512F",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~(1u << 16), .Leaf7Ecx = ~0u, .SavedState = 0xFF},
         2},
        {"AVX-512BW",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~(1u << 30), .Leaf7Ecx = ~0u, .SavedState = 0xFF},
         2},
        {"AVX-512VL",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~(1u << 31), .Leaf7Ecx = ~0u, .SavedState = 0xFF},
         2},
        {"AVX-512VBMI", {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~2u, .SavedState = 0xFF}, 2},
        {"the ZMM state saved",
         {.Leaf1Ecx = ~0u, .Leaf7Ebx = ~0u, .Leaf7Ecx = ~0u, .SavedState = 0x1F},
         2},
    };
    for (const auto& Case : Cases) {
        const auto Forms = CarrylessCrc16FormsFor(Case.Answers);
        EXPECT_EQ(Forms.size(), CarrylessCrc16FormsFor(Every).empty() ? 0 : Case.Forms)
            << "without " << Case.Missing;
    }
}

TEST(BytesToHex, UpperCasePairsSeparatedByBlanks) {
    const Bytes Start{0x60, 0x2E, 0x04, 0x04, 0xAB};
    EXPECT_EQ(BytesToHex(Start, 4), "60 2E 04 04");
    EXPECT_EQ(BytesToHex(Start, 1), "60");
    EXPECT_EQ(BytesToHex(Start, 0), "");
    EXPECT_EQ(BytesToHex(Bytes{0x0A, 0xfe}, 2), "0A FE");
}

const char* const SelfTestResult = "CRC test value for \"123456789\": 31C3 (Expected: 31C3)";

TEST(SelfTest, EachRunAppendsAnEmptyLineAndTheResultAndPasses) {
    test::RecordingLog Log;
    EXPECT_TRUE(RunSelfTest(Log));
    EXPECT_TRUE(RunSelfTest(Log));
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"", SelfTestResult, "", SelfTestResult}));
}

// A processor whose forms were the portable one and one with a single wrong pass: the self-test
// tries each pass of each form, so each of the four faults fails it, with a line that says so.
TEST(SelfTest, FailsWhenAnyPassOfAnyFormDisagrees) {
    for (const Crc16Form& Wrong : test::WrongCrc16Forms) {
        SCOPED_TRACE(Wrong.Name);
        const std::array<const Crc16Form*, 2> Forms{&PortableCrc16Form, &Wrong};
        const ScopedCrc16Forms Planted(Forms);
        test::RecordingLog Log;
        EXPECT_FALSE(RunSelfTest(Log));
        EXPECT_EQ(Log.Lines,
                  (std::vector<std::string>{
                      "", SelfTestResult,
                      "The fast CRC passes do not give the expected value: checks are wrong."}));
    }
}

}  // namespace
}  // namespace quorvex
