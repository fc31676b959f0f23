// Images burnt into N interleaved chips: lane j holds the bytes at offsets N*i + j, and each
// lane carries its own sum in its own last two bytes, high byte first. A lane's sum covers its
// first L - 2 bytes and nothing of the other lanes.
#include <array>
#include <vector>

#include "core/checked.h"
#include "core/crc16.h"
#include "core/format.h"
#include "core/process.h"
#include "core/rewrite.h"

namespace quorvex {

namespace {

// The names the log gives each lane, in lane order.
template <std::size_t N>
using LaneNames = std::array<const char*, N>;

constexpr LaneNames<2> TwoWayLanes{"Even half", "Odd half"};
constexpr LaneNames<4> FourWayLanes{"First quarter", "Second quarter", "Third quarter",
                                    "Fourth quarter"};

// A lane's sum as stored in its last two bytes and as computed over the rest; the lane is correct
// when they match.
struct LaneSums {
    std::uint16_t StoredSum = 0;
    std::uint16_t CalculatedSum = 0;
    bool Valid() const { return StoredSum == CalculatedSum; }
};

// Holds a copy of each of the N lanes, so each lane can be summed and patched on its own and then
// merged back. With FileSize 262144 and N 4, each lane has 65536 bytes, and lane 1 takes offsets
// 1, 5, 9 and so on.
template <std::size_t N>
class Lanes {
  public:
    Lanes(std::span<const std::uint8_t> Image, std::int32_t LaneSize)
        : LaneSize_(static_cast<std::size_t>(LaneSize)) {
        for (auto& Lane : Lanes_) {
            Lane.resize(LaneSize_);
        }
        // The highest offset read is N * LaneSize_ - 1, which the truncating division keeps inside
        // FileSize. Trailing bytes of a size that is not a multiple of N are neither read nor
        // merged back.
        for (std::size_t I = 0; I < LaneSize_; ++I) {
            for (std::size_t K = 0; K < N; ++K) {
                Lanes_[K][I] = Image[N * I + K];
            }
        }
    }

    LaneSums Sums(std::size_t K) const {
        const std::vector<std::uint8_t>& Lane = Lanes_[K];
        const auto Size = static_cast<std::int32_t>(LaneSize_);
        // The CRC covers Size - 2 bytes (65534 of a 65536-byte lane), and the positions are worked
        // out through checked arithmetic, not plain subtraction.
        const std::size_t HighAt = checked::Index(checked::Sub(Size, 2), Lane.size());
        const std::size_t LowAt = checked::Index(checked::Sub(Size, 1), Lane.size());
        // High byte first: stored bytes 12 34 give 0x1234.
        return {static_cast<std::uint16_t>(Lane[HighAt] << 8 | Lane[LowAt]),
                Crc16(Lane, checked::Sub(Size, 2))};
    }

    void PatchSum(std::size_t K, std::uint16_t Sum) {
        Lanes_[K][LaneSize_ - 2] = static_cast<std::uint8_t>(Sum >> 8);
        Lanes_[K][LaneSize_ - 1] = static_cast<std::uint8_t>(Sum);
    }

    void MergeInto(std::span<std::uint8_t> Image) const {
        for (std::size_t I = 0; I < LaneSize_; ++I) {
            for (std::size_t K = 0; K < N; ++K) {
                Image[N * I + K] = Lanes_[K][I];
            }
        }
    }

  private:
    std::size_t LaneSize_;
    std::array<std::vector<std::uint8_t>, N> Lanes_;
};

template <std::size_t N>
CheckOutcome CheckLanes(std::span<std::uint8_t> Data, std::int32_t FileSize,
                        ImageStream& FileStream, LogSink& Log, RepairMode Mode,
                        const LaneNames<N>& Names) {
    const std::span<std::uint8_t> Image = checked::First(Data, FileSize);
    Lanes<N> Split(Image, FileSize / static_cast<std::int32_t>(N));

    // Every sum is computed and logged before anything is patched, so the log shows each lane's
    // stored and calculated values as they were found.
    std::array<LaneSums, N> Sums;
    for (std::size_t K = 0; K < N; ++K) {
        Sums[K] = Split.Sums(K);
    }
    for (std::size_t K = 0; K < N; ++K) {
        Log.LogMessage(Format("%s CRC: Existing = %4.4X, Calculated = %4.4X", Names[K],
                              unsigned{Sums[K].StoredSum}, unsigned{Sums[K].CalculatedSum}));
    }
    bool AllCRCValid = true;
    for (const LaneSums& Lane : Sums) {
        AllCRCValid = AllCRCValid && Lane.Valid();
    }
    if (AllCRCValid) {
        Log.LogMessage("CRC is already correct.");
        return CheckOutcome::SumsCorrect;
    }
    // Only lanes with a wrong sum are patched, and only in the lane copies; Image itself is
    // untouched until MergeInto.
    for (std::size_t K = 0; K < N; ++K) {
        if (!Sums[K].Valid()) {
            Log.LogMessage(detail::MismatchLine(Mode, std::string(" for ") + Names[K]));
            Split.PatchSum(K, Sums[K].CalculatedSum);
        }
    }
    // In check-only mode the patched copies are dropped and nothing is written.
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    // Every lane is merged back, but only the patched sum bytes differ from the file; the whole
    // image is then rewritten to the stream.
    Split.MergeInto(Image);
    detail::RewriteImage(FileStream, Image, Log);
    return CheckOutcome::SumsRepaired;
}

}  // namespace

// Two chips: one holds the even offsets, the other the odd ones.
CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, TwoWayLanes);
}

CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, FourWayLanes);
}

}  // namespace quorvex
