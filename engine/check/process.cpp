// The check of one image: read whole, what it holds decided once, its sums checked at the
// places that the decision found, and a repair written as one plan.
#include "engine/check/process.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "engine/base/checked.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/check/sum_check.h"
#include "engine/image/os_header.h"
#include "engine/image/unsummed.h"

namespace quorvex {

namespace {

// The line before the lines of the image in a file's second 256 KB.
std::string SecondImageLine(const ImageContent& Content, std::span<const std::uint8_t> File) {
    if (Content.FollowedBy == SecondHalf::Copy) {
        return "The copy in the second 256 KB:";
    }
    // The decision took the second 256 KB for a TOS image of their own: its header leads them.
    const OsHeader Header = ReadOsHeader(File.subspan(SecondImageOffset)).value();
    return Format("The TOS %d.%2.2d image in the second 256 KB:",
                  int{MajorVersionOf(Header.Version)}, int{MinorVersionOf(Header.Version)});
}

// The lines of each slot of a file of slots: the slot's line, and for an image the lines of
// its decision and its check; whether a sum is wrong.
bool LogSlotChecks(const ImageContent& Content, std::span<const SumEntry> Sums,
                   std::span<const std::uint8_t> File, LogSink& Log, RepairMode Mode) {
    bool Wrong = false;
    for (std::size_t K = 0; K < Content.Slots.size(); ++K) {
        const Slot& Each = Content.Slots[K];
        Log.LogMessage(SlotLine(Content, K));
        if (Each.Image.empty()) {
            continue;
        }
        for (const std::string& Line : Each.Lines) {
            Log.LogMessage(Line);
        }
        std::vector<SumEntry> Own;
        std::copy_if(Sums.begin(), Sums.end(), std::back_inserter(Own),
                     [K](const SumEntry& Sum) { return Sum.Slot == K; });
        Wrong = LogChecks(Each.Image.front(), Own,
                          File.subspan(static_cast<std::size_t>(Each.Offset),
                                       static_cast<std::size_t>(Each.Size)),
                          Log, Mode) ||
                Wrong;
    }
    return Wrong;
}

}  // namespace

bool LogChecks(const ImageContent& Content, std::span<const SumEntry> Sums,
               std::span<const std::uint8_t> File, LogSink& Log, RepairMode Mode) {
    if (!Content.Slots.empty()) {
        return LogSlotChecks(Content, Sums, File, Log, Mode);
    }
    // The lines of each image of the file, the second after a line of its own.
    return LogSumChecks(Content, Sums, Log, Mode,
                        Content.ImageStarts().size() > 1 ? SecondImageLine(Content, File) : "");
}

DecidedFile ReadAndDecide(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          Reading As) {
    const auto FileSize = checked::Narrow<std::int32_t>(FileStream.Size());
    // An input cut off at the limit has no size of its own to show.
    LogFileHeading(
        Log, FileName,
        FileStream.CutShort() ? Format("more than %d", Size512K) : Format("%d", FileSize));
    if (FileSize == SixChipImageSize) {
        // TOS 1.x's size: a later version's header there shows a dump cut short.
        std::array<std::uint8_t, OsHeaderSize> Start{};
        RequireWholeDump(std::span(Start).first(ReadFromStart(FileStream, Start)), FileSize);
    }
    RequireImageSize(FileSize);
    ImageBuffer Buffer(FileStream, static_cast<std::size_t>(FileSize));
    ImageContent Content = DecideContent(Buffer.Data(), Log, As);
    return {std::move(Buffer), std::move(Content)};
}

void CarryOut(const WritePlan& Plan, std::span<ImageStream* const> Files,
              std::span<const std::string> Names, LogSink& Log, RepairMode Mode) {
    if (Mode == RepairMode::CheckOnly) {
        return;
    }
    if (Mode == RepairMode::DryRun) {
        LogPlan(Plan, Names, Log);
        return;
    }
    WritePlanned(Plan, Files);
    Log.LogMessage("File successfully updated and saved.");
}

CheckedImage CheckImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                        RepairMode Mode, Reading As) {
    const DecidedFile File = ReadAndDecide(FileStream, FileName, Log, As);
    const ImageContent& Content = File.Content;
    CheckedImage Checked{CheckOutcome::SumsCorrect, {}, Content};
    // Planned before the lines, so that a repair refused says so before it says "Fixing...".
    if (Mode != RepairMode::CheckOnly && !Content.AllRight()) {
        Checked.Plan = PlanSumRepair(Content, File.Bytes());
    }
    const bool Wrong = LogChecks(Content, Content.Sums, File.Bytes(), Log, Mode);
    if (Content.ImageStarts().empty()) {
        Checked.Outcome = CheckOutcome::NoSum;  // slots that hold no image with a sum
    } else if (Wrong) {
        Checked.Outcome =
            Mode == RepairMode::CheckOnly ? CheckOutcome::SumsWrong : CheckOutcome::SumsRepaired;
    }
    return Checked;
}

CheckedImage CheckAndCarryOut(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                              RepairMode Mode, Reading As) {
    CheckedImage Checked = CheckImage(FileStream, FileName, Log, Mode, As);
    if (Checked.Outcome == CheckOutcome::SumsRepaired) {
        ImageStream* const Files[] = {&FileStream};
        const std::string Names[] = {FileName};
        CarryOut({{Checked.Plan}}, Files, Names, Log, Mode);
    }
    return Checked;
}

CheckOutcome ProcessImage(ImageStream& FileStream, const std::string& FileName, LogSink& Log,
                          RepairMode Mode, Reading As) {
    return CheckAndCarryOut(FileStream, FileName, Log, Mode, As).Outcome;
}

}  // namespace quorvex
