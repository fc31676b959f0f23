// Images burnt into N interleaved chips: lane j holds the bytes at offsets N*i + j, and each
// lane carries its own sum in its own last two bytes, high byte first. A lane's sum covers its
// first L - 2 bytes and nothing of the other lanes. The lanes are read where they stand in the
// image: no lane is copied out and merged back.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/checked.h"
#include "engine/crc16.h"
#include "engine/format.h"
#include "engine/interleaved.h"
#include "engine/sum_reading.h"
#include "engine/sum_write.h"

namespace quorvex {

namespace {

template <std::size_t N>
using LaneNames = std::array<const char*, N>;

constexpr LaneNames<2> TwoWayLanes{"Even half", "Odd half"};
constexpr LaneNames<4> FourWayLanes{"First quarter", "Second quarter", "Third quarter",
                                    "Fourth quarter"};

// The last 2N bytes of the interleaved part hold the N sums: first the high bytes of lanes 0
// to N-1, then their low bytes. LaneSize * N must not exceed the image's size.
template <std::size_t N, typename Byte = std::uint8_t>
class SumBlock {
  public:
    SumBlock(std::span<Byte> Image, std::int32_t LaneSize)
        : Offset_(static_cast<std::size_t>(checked::Sub(LaneSize, 2)) * N),
          Bytes_(Image.subspan(Offset_, 2 * N)) {}

    std::size_t Offset() const { return Offset_; }
    std::span<Byte> Bytes() const { return Bytes_; }
    std::uint16_t Sum(std::size_t Lane) const {
        return static_cast<std::uint16_t>(Bytes_[Lane] << 8 | Bytes_[N + Lane]);
    }
    void Patch(std::size_t Lane, std::uint16_t Sum) {
        Bytes_[Lane] = static_cast<std::uint8_t>(Sum >> 8);
        Bytes_[N + Lane] = static_cast<std::uint8_t>(Sum);
    }

  private:
    std::size_t Offset_;
    std::span<Byte> Bytes_;
};

template <std::size_t N>
CheckOutcome CheckLanes(std::span<std::uint8_t> Data, std::int32_t FileSize,
                        ImageStream& FileStream, LogSink& Log, RepairMode Mode,
                        const LaneNames<N>& Names) {
    const std::span<std::uint8_t> Image = checked::First(Data, FileSize);
    const std::int32_t LaneSize = FileSize / static_cast<std::int32_t>(N);
    if (LaneSize < 2) {
        throw RangeCheckError();
    }
    SumBlock<N> Stored(Image, LaneSize);
    const std::array<std::uint16_t, N> Calculated = Crc16Lanes<N>(Image, LaneSize - 2);

    bool AllCRCValid = true;
    for (std::size_t K = 0; K < N; ++K) {
        Log.LogMessage(Format("%s CRC: Existing = %4.4X, Calculated = %4.4X", Names[K],
                              unsigned{Stored.Sum(K)}, unsigned{Calculated[K]}));
        AllCRCValid = AllCRCValid && Stored.Sum(K) == Calculated[K];
    }
    if (AllCRCValid) {
        Log.LogMessage(detail::AlreadyCorrectLine);
        return CheckOutcome::SumsCorrect;
    }
    std::array<std::uint8_t, 2 * N> Original{};
    std::copy_n(Stored.Bytes().begin(), Original.size(), Original.begin());
    for (std::size_t K = 0; K < N; ++K) {
        if (Stored.Sum(K) != Calculated[K]) {
            Log.LogMessage(detail::MismatchLine(Mode, std::string(" for ") + Names[K]));
            if (Mode != RepairMode::CheckOnly) {
                Stored.Patch(K, Calculated[K]);
            }
        }
    }
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    detail::WriteSums(FileStream, static_cast<std::int64_t>(Stored.Offset()), Stored.Bytes(),
                      Original, Log, Mode);
    return CheckOutcome::SumsRepaired;
}

template <std::size_t N>
std::vector<SumReading> ReadSums(std::span<const std::uint8_t> Image) {
    const auto LaneSize = checked::Narrow<std::int32_t>(Image.size() / N);
    if (LaneSize < 2) {
        throw RangeCheckError();
    }
    const SumBlock<N, const std::uint8_t> Stored(Image, LaneSize);
    const std::array<std::uint16_t, N> Calculated = Crc16Lanes<N>(Image, LaneSize - 2);
    std::vector<SumReading> Sums;
    for (std::size_t K = 0; K < N; ++K) {
        Sums.push_back({Stored.Sum(K), Calculated[K]});
    }
    return Sums;
}

}  // namespace

std::vector<SumReading> ReadLaneSums(std::span<const std::uint8_t> Image, std::size_t LaneCount) {
    if (LaneCount == 2) {
        return ReadSums<2>(Image);
    }
    if (LaneCount == 4) {
        return ReadSums<4>(Image);
    }
    throw RangeCheckError();
}

CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, TwoWayLanes);
}

CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, FourWayLanes);
}

}  // namespace quorvex
