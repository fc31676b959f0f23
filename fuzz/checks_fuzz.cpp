// Arbitrary bytes through inspection, routing and every check. The only sizes that pass the
// size test are 256 KB and 512 KB, so the input is laid over an image of one of those sizes:
// its head (header, version, EmuTOS marker) and its tail (where every sum lives).
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/image_sizes.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/crc/crc16.h"
#include "engine/crc/crc16_forms.h"
#include "engine/crc/crc32.h"
#include "engine/sums/sum_reading.h"
#include "testing/recording_log.h"

namespace {

std::vector<std::uint8_t> LayOver(const std::uint8_t* Data, std::size_t Size) {
    const auto ImageSize = static_cast<std::size_t>(
        (Size > 0 && (Data[0] & 1)) ? quorvex::Size256K : quorvex::Size512K);
    std::vector<std::uint8_t> Image(ImageSize, 0xA5);
    const std::size_t Half = Size / 2;
    std::memcpy(Image.data(), Data, std::min(Half, ImageSize));
    const std::size_t Tail = std::min(Size - Half, ImageSize);
    std::memcpy(Image.data() + ImageSize - Tail, Data + Size - Tail, Tail);
    return Image;
}

// What a pass gives: its sum, or the message of its error.
template <typename Pass>
std::string Result(Pass Run) {
    try {
        return std::to_string(Run());
    } catch (const quorvex::Exception& Error) {
        return Error.Message();
    }
}

// Lane K of the first LaneCount * Length bytes of Bytes.
std::vector<std::uint8_t> LaneOf(std::span<const std::uint8_t> Bytes, std::size_t LaneCount,
                                 std::size_t K, std::size_t Length) {
    std::vector<std::uint8_t> Lane;
    for (std::size_t I = 0; I < Length; ++I) {
        Lane.push_back(Bytes[LaneCount * I + K]);
    }
    return Lane;
}

// Each lane of the lane pass equals the bit loop on that lane, where the lane pass takes the
// length; where it refuses it, so does the region of all its lanes.
template <std::size_t LaneCount>
void ExpectLanesEqualTheBitLoop(const quorvex::Crc16Form& Form, std::span<const std::uint8_t> Bytes,
                                std::int32_t Length) {
    if (Length < 0 || static_cast<std::uint64_t>(Length) * LaneCount > Bytes.size()) {
        bool Refused = false;
        try {
            (void)quorvex::Crc16Lanes<LaneCount>(Bytes, Length, Form);
        } catch (const quorvex::RangeCheckError&) {
            Refused = true;
        }
        if (!Refused) {
            __builtin_trap();
        }
        return;
    }
    const auto Sums = quorvex::Crc16Lanes<LaneCount>(Bytes, Length, Form);
    for (std::size_t K = 0; K < LaneCount; ++K) {
        const auto Lane = LaneOf(Bytes, LaneCount, K, static_cast<std::size_t>(Length));
        if (Sums[K] != quorvex::Crc16(Lane, Length)) {
            __builtin_trap();
        }
    }
}

// The bytes with each pair exchanged; a last odd byte has no partner and goes.
std::vector<std::uint8_t> PairsExchanged(std::span<const std::uint8_t> Bytes) {
    std::vector<std::uint8_t> Exchanged(Bytes.begin(), Bytes.end() - Bytes.size() % 2);
    quorvex::SwapBytePairs(Exchanged);
    return Exchanged;
}

// Every form of every fast pass that this processor has gives what the bit loop gives on the
// same input, sums and errors alike.
void ExpectFastPassesEqualTheBitLoop(std::span<const std::uint8_t> Bytes, std::int32_t Length) {
    const std::string BitLoop = Result([&] { return quorvex::Crc16(Bytes, Length); });
    const std::vector<std::uint8_t> Exchanged = PairsExchanged(Bytes);
    const std::string BitLoopExchanged = Result([&] { return quorvex::Crc16(Exchanged, Length); });
    for (const quorvex::Crc16Form* Form : quorvex::Crc16FormsOfThisCpu()) {
        if (Result([&] { return quorvex::Crc16Fast(Bytes, Length, *Form); }) != BitLoop ||
            Result([&] { return quorvex::Crc16FastSwapped(Bytes, Length, *Form); }) !=
                BitLoopExchanged) {
            __builtin_trap();
        }
        ExpectLanesEqualTheBitLoop<2>(*Form, Bytes, Length);
        ExpectLanesEqualTheBitLoop<4>(*Form, Bytes, Length);
    }
}

// The CRC-32 one bit a step, the generator's bits reversed: the definition, no table.
std::uint32_t BitLoopCrc32(std::span<const std::uint8_t> Bytes) {
    std::uint32_t Register = 0xFFFFFFFF;
    for (const std::uint8_t Byte : Bytes) {
        Register ^= Byte;
        for (int Bit = 0; Bit < 8; ++Bit) {
            Register = (Register >> 1) ^ ((Register & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~Register;
}

// Every form of the CRC-32 that this processor has gives what its bit loop gives.
void ExpectCrc32FormsEqualTheBitLoop(std::span<const std::uint8_t> Bytes) {
    const std::uint32_t BitLoop = BitLoopCrc32(Bytes);
    for (const quorvex::Crc32Form* Form : quorvex::Crc32FormsOfThisCpu()) {
        if (quorvex::Crc32(Bytes, *Form) != BitLoop) {
            __builtin_trap();
        }
    }
}

void FuzzEngine(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 4) {
        return;
    }
    std::int32_t Length;
    std::memcpy(&Length, Data, sizeof Length);
    const std::span<const std::uint8_t> Bytes(Data + 4, Size - 4);
    try {
        (void)quorvex::BytesToHex(Bytes, Length);
    } catch (const quorvex::Exception&) {
    }
    ExpectFastPassesEqualTheBitLoop(Bytes, Length);
    ExpectCrc32FormsEqualTheBitLoop(Bytes);
    // The sums as they stand, of any length: a size that holds no sum is a range error.
    for (const bool Swapped : {false, true}) {
        try {
            (void)quorvex::ReadRegionSum(Bytes, Length, Swapped);
        } catch (const quorvex::Exception&) {
        }
    }
    for (const std::size_t Lanes : {2u, 4u}) {
        try {
            (void)quorvex::ReadLaneSums(Bytes, Lanes);
        } catch (const quorvex::Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    for (const auto Mode : {quorvex::RepairMode::CheckOnly, quorvex::RepairMode::Repair}) {
        quorvex::MemoryStream File(LayOver(Data, Size));
        quorvex::test::RecordingLog Log;
        try {
            (void)quorvex::ProcessImage(File, "fuzz.img", Log, Mode);
        } catch (const quorvex::Exception&) {
            // Every refusal is an Exception; anything else escapes and is a finding.
        }
        if (Mode == quorvex::RepairMode::Repair) {
            // A repaired image must check right.
            quorvex::MemoryStream Again(File.Content());
            try {
                if (File.WriteCount() > 0 &&
                    quorvex::ProcessImage(Again, "fuzz.img", Log, quorvex::RepairMode::CheckOnly) !=
                        quorvex::CheckOutcome::SumsCorrect) {
                    __builtin_trap();
                }
            } catch (const quorvex::Exception&) {
                __builtin_trap();
            }
        }
    }
    FuzzEngine(Data, Size);
    return 0;
}
