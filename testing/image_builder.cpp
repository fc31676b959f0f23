/*
 * Builds synthetic ROM images. MakeRaw lays size-seeded pseudo-random bytes under a given start.
 * MakeImage picks the size and major version from the layout, may reseed the body and write header
 * fields, stores big-endian CRC-16 sums, then may swap byte pairs. The sums are set after every
 * content change and before the swap, so a swapped image carries the sums of its unswapped form.
 */
#include "testing/image_builder.h"

#include <algorithm>
#include <utility>

#include "engine/crc/crc16.h"

namespace quorvex::test {

namespace {

// Each step is a 32-bit linear congruential update that wraps modulo 2^32, and each byte is the
// state's top 8 bits. A given seed always gives the same bytes.
void FillPseudoRandom(std::span<std::uint8_t> Out, std::uint32_t Seed) {
    for (std::uint8_t& Byte : Out) {
        Seed = Seed * 1664525u + 1013904223u;
        Byte = static_cast<std::uint8_t>(Seed >> 24);
    }
}

// The sum is stored big-endian: 0x1234 puts 0x12 at HighAt and 0x34 at LowAt.
void StoreSum(Bytes& Image, std::size_t HighAt, std::size_t LowAt, std::uint16_t Sum) {
    Image[HighAt] = static_cast<std::uint8_t>(Sum >> 8);
    Image[LowAt] = static_cast<std::uint8_t>(Sum);
}

// The sums are the bit loop's, the reference, never a fast pass's: a check that takes a wrong
// pass then finds the images wrong instead of agreeing with a fixture made by the same fault.
void SetRegionSum(Bytes& Image, std::size_t CheckSize, bool Wrong) {
    // The sum covers bytes 0 to CheckSize-3 and fills the region's last two bytes. For StBook
    // these are offsets 262142 and 262143 of a 512 KB image.
    auto Sum = Crc16(Image, static_cast<std::int32_t>(CheckSize - 2));
    StoreSum(Image, CheckSize - 2, CheckSize - 1, Wrong ? static_cast<std::uint16_t>(~Sum) : Sum);
}

void SetLaneSums(Bytes& Image, std::size_t LaneCount, unsigned WrongSums) {
    // Lane K is every LaneCount-th byte, starting at K. Its sum covers all but its last two bytes
    // and is stored in them, at image offsets size-2*LaneCount+K and size-LaneCount+K. With two
    // lanes in 256 KB, lane 1's sum goes to 262141 and 262143.
    const std::size_t LaneSize = Image.size() / LaneCount;
    for (std::size_t K = 0; K < LaneCount; ++K) {
        Bytes Lane(LaneSize);
        for (std::size_t I = 0; I < LaneSize; ++I) {
            Lane[I] = Image[LaneCount * I + K];
        }
        auto Sum = Crc16(Lane, static_cast<std::int32_t>(LaneSize - 2));
        // Bit K spoils lane K's sum; XOR with a nonzero value always changes it.
        if ((WrongSums >> K) & 1u) {
            Sum = static_cast<std::uint16_t>(Sum ^ 0x5A5A);
        }
        StoreSum(Image, Image.size() - 2 * LaneCount + K, Image.size() - LaneCount + K, Sum);
    }
}

}  // namespace

Bytes MakeImage(const ImageSpec& Spec) {
    const bool Small = Spec.Kind == Layout::TwoLane;
    std::uint8_t Major = 4;
    if (Spec.Kind == Layout::StBook || Spec.Kind == Layout::TwoLane) {
        Major = 2;
    } else if (Spec.Kind == Layout::FourLane) {
        Major = 3;
    }
    Bytes Image = MakeRaw(Small ? Size256K : Size512K, {0x60, 0x2E, Major, Spec.Minor});
    // Only the bytes after the first four are reseeded, so the magic and the version stay. Seed 0
    // keeps MakeRaw's size-seeded filler.
    if (Spec.Seed != 0) {
        FillPseudoRandom(std::span(Image).subspan(4), Spec.Seed);
    }
    if (Spec.Header) {
        WriteHeader(Image, *Spec.Header);
    }
    switch (Spec.Kind) {
        case Layout::Tos4:
            SetRegionSum(Image, Size512K, Spec.WrongSums & 1u);
            break;
        case Layout::StBook:
            SetRegionSum(Image, Size256K, Spec.WrongSums & 1u);
            break;
        case Layout::TwoLane:
            SetLaneSums(Image, 2, Spec.WrongSums);
            break;
        case Layout::FourLane:
            SetLaneSums(Image, 4, Spec.WrongSums);
            break;
    }
    if (Spec.Swapped) {
        SwapPairs(Image);
    }
    return Image;
}

Bytes MakeRaw(std::size_t Size, std::initializer_list<std::uint8_t> Start) {
    Bytes Image(Size);
    // The filler is seeded by the size, so raw images of equal size have equal filler. Start bytes
    // that fall beyond Size are dropped.
    FillPseudoRandom(Image, static_cast<std::uint32_t>(Size));
    std::size_t At = 0;
    for (const std::uint8_t Byte : Start) {
        if (At < Image.size()) {
            Image[At++] = Byte;
        }
    }
    return Image;
}

void SwapPairs(Bytes& Image) {
    for (std::size_t I = 0; I + 1 < Image.size(); I += 2) {
        std::swap(Image[I], Image[I + 1]);
    }
}

Bytes WithEmuTosMarker(Bytes Image) {
    // copy_n takes the four letters without the literal's terminator. The image needs at least 48
    // bytes.
    std::copy_n("ETOS", 4, Image.begin() + 44);
    return Image;
}

void WriteHeader(Bytes& Image, const HeaderFields& Fields) {
    // Writes Count bytes big-endian through at(), which throws on an image that is too short. Base
    // 0xE00000 becomes 00 E0 00 00 at offset 8.
    auto Store = [&Image](std::size_t At, std::uint32_t Value, int Count) {
        for (int I = 0; I < Count; ++I) {
            Image.at(At + static_cast<std::size_t>(I)) =
                static_cast<std::uint8_t>(Value >> (8 * (Count - 1 - I)));
        }
    };
    Store(0x08, Fields.Base, 4);
    Store(0x18, Fields.Date, 4);
    Store(0x1C, Fields.Conf, 2);
}

std::vector<std::size_t> DiffOffsets(const Bytes& Before, const Bytes& After) {
    std::vector<std::size_t> Offsets;
    // Only the common length is compared, so bytes past the end of the shorter image are not
    // reported.
    for (std::size_t I = 0; I < Before.size() && I < After.size(); ++I) {
        if (Before[I] != After[I]) {
            Offsets.push_back(I);
        }
    }
    return Offsets;
}

}  // namespace quorvex::test
