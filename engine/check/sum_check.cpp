#include "engine/check/sum_check.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/base/format.h"
#include "engine/sums/sum_write.h"

namespace quorvex {

namespace {

constexpr std::array<const char*, 2> TwoLaneNames{"Even half", "Odd half"};
constexpr std::array<const char*, 4> FourLaneNames{"First quarter", "Second quarter",
                                                   "Third quarter", "Fourth quarter"};

// The name of the lane of a sum over 2 or 4 lanes, in the order of the lanes in the file.
const char* LaneName(const SumEntry& Sum) {
    return Sum.LaneCount == 2 ? TwoLaneNames[Sum.Lane] : FourLaneNames[Sum.Lane];
}

// What the sum holds and what the bytes it covers make.
void LogReading(const ImageContent& Content, const SumEntry& Sum, LogSink& Log) {
    if (Sum.LaneCount != 1) {
        Log.LogMessage(Format("%s CRC: Existing = %4.4X, Calculated = %4.4X", LaneName(Sum),
                              unsigned{Sum.Stored}, unsigned{Sum.Calculated}));
        return;
    }
    Log.LogMessage(Format("Performing CRC check with CHECKSIZE = %d bytes.", Content.CheckSize));
    Log.LogMessage(Format("Existing CRC: %4.4X", unsigned{Sum.Stored}));
    // The sum covers the machine's byte order, which the swapped file is read in.
    if (Content.Swapped) {
        Log.LogMessage("Byte-swapping applied to data.");
    }
    Log.LogMessage(Format("Calculated CRC: %4.4X", unsigned{Sum.Calculated}));
}

// The lines of one image's sums and its verdict; whether one of them is wrong.
bool LogImageCheck(const ImageContent& Content, std::span<const SumEntry> Image, LogSink& Log,
                   RepairMode Mode) {
    for (const SumEntry& Sum : Image) {
        LogReading(Content, Sum, Log);
    }
    if (std::none_of(Image.begin(), Image.end(), [](const SumEntry& Sum) { return Sum.Wrong(); })) {
        Log.LogMessage(detail::AlreadyCorrectLine);
        return false;
    }
    for (const SumEntry& Sum : Image) {
        if (Sum.Wrong()) {
            Log.LogMessage(detail::MismatchLine(
                Mode, Sum.LaneCount == 1 ? std::string() : std::string(" for ") + LaneName(Sum)));
        }
    }
    return true;
}

}  // namespace

bool LogSumChecks(const ImageContent& Content, std::span<const SumEntry> Sums, LogSink& Log,
                  RepairMode Mode, std::string_view SecondImageLine) {
    bool Wrong = false;
    std::size_t First = 0;
    while (First < Sums.size()) {
        std::size_t End = First;
        while (End < Sums.size() && Sums[End].Copy == Sums[First].Copy) {
            ++End;
        }
        if (Sums[First].Copy != 0 && !SecondImageLine.empty()) {
            Log.LogMessage(std::string(SecondImageLine));
        }
        Wrong = LogImageCheck(Content, Sums.subspan(First, End - First), Log, Mode) || Wrong;
        First = End;
    }
    return Wrong;
}

void StoreSums(std::span<const SumEntry> Sums, std::span<std::uint8_t> File) {
    for (const SumEntry& Sum : Sums) {
        File[static_cast<std::size_t>(Sum.At[0])] = static_cast<std::uint8_t>(Sum.Calculated >> 8);
        File[static_cast<std::size_t>(Sum.At[1])] = static_cast<std::uint8_t>(Sum.Calculated);
    }
}

FilePlan PlanSumRepair(const ImageContent& Content, std::span<const std::uint8_t> File) {
    std::vector<std::uint8_t> Repaired(File.begin(), File.end());
    StoreSums(Content.Sums, Repaired);
    return PlanChanges(Content, File, Repaired);
}

}  // namespace quorvex
