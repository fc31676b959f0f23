// Images burnt into N interleaved chips: lane j holds the bytes at offsets N*i + j, and each
// lane carries its own sum in its own last two bytes, high byte first. A lane's sum covers its
// first L - 2 bytes and nothing of the other lanes. The lanes are read where they stand in the
// image: no lane is copied out and merged back.
#include <algorithm>
#include <array>

#include "engine/checked.h"
#include "engine/crc16.h"
#include "engine/format.h"
#include "engine/process.h"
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
template <std::size_t N>
class SumBlock {
  public:
    SumBlock(std::span<std::uint8_t> Image, std::int32_t LaneSize)
        : Offset_(static_cast<std::size_t>(checked::Sub(LaneSize, 2)) * N),
          Bytes_(Image.subspan(Offset_, 2 * N)) {}

    std::size_t Offset() const { return Offset_; }
    std::span<std::uint8_t> Bytes() const { return Bytes_; }
    std::uint16_t Sum(std::size_t Lane) const {
        return static_cast<std::uint16_t>(Bytes_[Lane] << 8 | Bytes_[N + Lane]);
    }
    void Patch(std::size_t Lane, std::uint16_t Sum) {
        Bytes_[Lane] = static_cast<std::uint8_t>(Sum >> 8);
        Bytes_[N + Lane] = static_cast<std::uint8_t>(Sum);
    }

  private:
    std::size_t Offset_;
    std::span<std::uint8_t> Bytes_;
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
        Log.LogMessage("CRC is already correct.");
        return CheckOutcome::SumsCorrect;
    }
    std::array<std::uint8_t, 2 * N> Original{};
    std::copy_n(Stored.Bytes().begin(), Original.size(), Original.begin());
    for (std::size_t K = 0; K < N; ++K) {
        if (Stored.Sum(K) != Calculated[K]) {
            Log.LogMessage(detail::MismatchLine(Mode, std::string(" for ") + Names[K]));
            if (Mode == RepairMode::Repair) {
                Stored.Patch(K, Calculated[K]);
            }
        }
    }
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    detail::WriteSums(FileStream, static_cast<std::int64_t>(Stored.Offset()), Stored.Bytes(),
                      Original, Log);
    return CheckOutcome::SumsRepaired;
}

}  // namespace

CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, TwoWayLanes);
}

CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, FourWayLanes);
}

}  // namespace quorvex
