// Images burnt into N interleaved chips: lane j holds the bytes at offsets N*i + j, and each
// lane carries its own sum in its own last two bytes, high byte first. A lane's sum covers its
// first L - 2 bytes and nothing of the other lanes.
#include <array>
#include <vector>

#include "engine/checked.h"
#include "engine/format.h"
#include "engine/interleaved.h"
#include "engine/process.h"
#include "engine/sum_write.h"

namespace quorvex {

namespace {

// Indexed by SumEntry::Lane. LogLaneChecks uses these two names only when there are exactly two
// sums; every other count takes the four names.
constexpr std::array<const char*, 2> TwoWayLanes{"Even half", "Odd half"};
constexpr std::array<const char*, 4> FourWayLanes{"First quarter", "Second quarter",
                                                  "Third quarter", "Fourth quarter"};

// Reads the sums of an ImageContent that covers the whole file as LaneCount lanes, and logs them.
// A check-only run stops at SumsWrong. A repair stores the calculated sums in a copy and hands
// CarryOut only the planned changes, so Data itself is not altered here.
CheckOutcome CheckLanes(std::span<std::uint8_t> Data, std::int32_t FileSize,
                        ImageStream& FileStream, LogSink& Log, RepairMode Mode,
                        std::size_t LaneCount) {
    const std::span<std::uint8_t> Image = checked::First(Data, FileSize);
    ImageContent Content;
    Content.FileSize = FileSize;
    Content.LaneCount = LaneCount;
    Content.CheckSize = FileSize;
    const std::vector<SumEntry> Sums = SumsAt(Content, Image);
    // False means every lane matched, and the already-correct line has been logged.
    if (!LogLaneChecks(Sums, Log, Mode)) {
        return CheckOutcome::SumsCorrect;
    }
    if (Mode == RepairMode::CheckOnly) {
        return CheckOutcome::SumsWrong;
    }
    // The copy keeps Image as it was read, so PlanChanges can compare the old bytes with the
    // repaired ones.
    std::vector<std::uint8_t> Repaired(Image.begin(), Image.end());
    StoreCalculatedSums(Content, Repaired);
    ImageStream* const Files[] = {&FileStream};
    const std::string Names[] = {"the image"};
    CarryOut({{PlanChanges(Content, Image, Repaired)}}, Files, Names, Log, Mode);
    return CheckOutcome::SumsRepaired;
}

}  // namespace

bool LogLaneChecks(std::span<const SumEntry> Sums, LogSink& Log, RepairMode Mode) {
    const std::span<const char* const> Names =
        Sums.size() == 2 ? std::span<const char* const>(TwoWayLanes) : FourWayLanes;
    bool AllCRCValid = true;
    for (const SumEntry& Sum : Sums) {
        Log.LogMessage(Format("%s CRC: Existing = %4.4X, Calculated = %4.4X", Names[Sum.Lane],
                              unsigned{Sum.Stored}, unsigned{Sum.Calculated}));
        AllCRCValid = AllCRCValid && !Sum.Wrong();
    }
    if (AllCRCValid) {
        Log.LogMessage(detail::AlreadyCorrectLine);
        return false;
    }
    // The mismatch lines come only after every lane's values are listed, one line for each wrong
    // lane, named as in the first loop.
    for (const SumEntry& Sum : Sums) {
        if (Sum.Wrong()) {
            Log.LogMessage(detail::MismatchLine(Mode, std::string(" for ") + Names[Sum.Lane]));
        }
    }
    return true;
}

// The two-chip route; ProcessSplit4File below is the same with four lanes.
CheckOutcome ProcessSplitFile(std::span<std::uint8_t> Data, std::int32_t FileSize,
                              ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, 2);
}

CheckOutcome ProcessSplit4File(std::span<std::uint8_t> Data, std::int32_t FileSize,
                               ImageStream& FileStream, LogSink& Log, RepairMode Mode) {
    return CheckLanes(Data, FileSize, FileStream, Log, Mode, 4);
}

}  // namespace quorvex
