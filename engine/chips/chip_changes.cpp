#include "engine/chips/chip_changes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/memory_stream.h"
#include "engine/check/guarded_check.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/image/os_header.h"
#include "engine/image/unsummed.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ChipDescription(std::size_t Chip, std::size_t Count) {
    const std::string Name = ChipName(Chip, Count);
    const char* Half = Chip % 2 == 0 ? "even" : "odd";
    if (Count == SixChipCount) {
        // The bytes of its pair: from the pair's HI chip's first to its LO chip's last.
        const std::size_t Hi = Chip - Chip % 2;
        return Format("%s (%s bytes of %lld to %lld)", Name.c_str(), Half,
                      static_cast<long long>(OffsetInSixChipImage({Hi, 0})),
                      static_cast<long long>(OffsetInSixChipImage({Hi + 1, SixChipSize - 1})));
    }
    if (Count == 2) {
        return Format("%s (%s bytes)", Name.c_str(), Half);
    }
    return Format("%s (bytes %d, %d, %d, ...)", Name.c_str(), static_cast<int>(Chip),
                  static_cast<int>(Chip + Count), static_cast<int>(Chip + 2 * Count));
}

// What a chip file repeated to fill an EPROM holds: ", for a 27C020: the 128 KB chip twice".
std::string FillText(std::int64_t ChipSize, std::int64_t EpromSize) {
    if (EpromSize == 0) {
        return "";
    }
    return ", " + EpromFillText(ChipSize, static_cast<std::size_t>(EpromSize / ChipSize));
}

// The byte lanes that a split takes: those asked for, or for a word-wide part, whose words
// hold two lanes each, the image's own, or two of an image whose one sum covers a region.
std::size_t LanesOf(std::span<const std::uint8_t> Image, const ImageContent& Content,
                    const SplitAsked& Asked) {
    if (!Asked.WordWide) {
        return Asked.Lanes;
    }
    const std::vector<std::size_t> Counts = ChipCountChoices(Image, Content);
    return std::find(Counts.begin(), Counts.end(), 2) != Counts.end() ? 2 : Counts.front();
}

// A chip file's name in the format it is written as: "tos_hi.hex" for "tos_hi.bin".
std::string NamedAs(const std::string& Name, ChipFileFormat Format) {
    return Name.substr(0, Name.rfind('.')) + ChipFileExtension(Format);
}

// "D15-D0 (byte lanes 0 and 1 as 16-bit words, high byte first, for a High-Low programmer)".
std::string WordChipDescription(const WordChip& Chip, WordOrder Order) {
    return Format("%s (byte lanes %d and %d as 16-bit words, %s byte first, for a %s programmer)",
                  Chip.DataLines, static_cast<int>(Chip.Lanes[0]), static_cast<int>(Chip.Lanes[1]),
                  Order == WordOrder::HighLow ? "high" : "low", WordOrderName(Order));
}

// The word-wide chip files of a split whose byte-wide chips are Chips, into Planned.
void PlanWordWideFiles(const ChipFiles& Chips, const std::string& Folder,
                       const std::string& FileName, const SplitAsked& Asked, Change& Planned) {
    const std::string Stem = ImageStem(FileName);
    for (WordChip& Chip : WordWideChips(Chips.Contents, *Asked.Order)) {
        const std::string Path =
            Folder + NamedAs(WordChipFileName(Stem, Chip.DataLines), Asked.Format);
        const std::string Fill = ", " + PartFillText(static_cast<std::int64_t>(Chip.Bytes.size()),
                                                     Asked.EpromSize, Asked.PartName);
        const std::string Described = WordChipDescription(Chip, *Asked.Order);
        Planned.Made.push_back(
            {Path, ProgrammerFile(FilledToPart(Chip.Bytes, Asked.EpromSize), Asked.Format),
             "Chip " + Described + " written to " + Path + Fill + ".",
             "would write chip " + Described + " to " + Path, Fill});
    }
}

// The chip files of Image after its check, into Planned: an image without a sum (NoSum, as its
// bytes showed it) has its own lines and verdict; the check's decision of what any other holds
// is the split's too. Nothing when a sum is wrong.
std::optional<ChipFiles> CheckedChipFiles(std::span<const std::uint8_t> Image,
                                          const std::string& FileName, const SplitAsked& Asked,
                                          Change& Planned, LogSink& Log) {
    const auto ImageSize = static_cast<std::int64_t>(Image.size());
    const std::string Stem = ImageStem(FileName);
    if (const std::optional<UnsummedImage> NoSum = FindUnsummedImage(Image, ImageSize)) {
        LogUnsummedImage(FileName, *NoSum, ImageSize, Log);
        Planned.Result.Found = Verdict::Unsummed;
        return SplitIntoChipFiles(Image, *NoSum, Stem, Asked.Lanes);
    }
    MemoryStream Checked(Bytes(Image.begin(), Image.end()));
    CheckedImage Check = CheckImage(Checked, FileName, Log, RepairMode::CheckOnly, Asked.As);
    Planned.Decision = std::move(Check.Content);
    if (Check.Outcome == CheckOutcome::SumsWrong) {
        Planned.Result.Found = Verdict::Wrong;
        return std::nullopt;
    }
    return SplitIntoChipFiles(Image, *Planned.Decision, Stem,
                              LanesOf(Image, *Planned.Decision, Asked));
}

// Planned, a split of Image, with its card told after its files.
Change WithCard(Change Planned, std::span<const std::uint8_t> Image, const SplitAsked& Asked) {
    for (const std::string& Line :
         CardLines(CardOf(Planned, Image, Asked), MachinesOfSplit(Image, Planned))) {
        Planned.After.LogMessage(Line);
    }
    return Planned;
}

}  // namespace

Machines MachinesOfSplit(std::span<const std::uint8_t> Image, const Change& Planned) {
    const std::optional<OsHeader> Header = ReadOsHeader(Image);
    if (!Header) {
        return {};
    }
    const bool StBook = Planned.Decision && Planned.Decision->MajorVersion == 2 &&
                        Planned.Decision->LaneCount == 1 && !Planned.Decision->FollowedBy;
    return MachinesOf(Header->Version, StBook);
}

std::vector<CardEntry> CardOf(const Change& Planned, std::span<const std::uint8_t> Image,
                              const SplitAsked& Asked) {
    std::vector<CardEntry> Card;
    const std::size_t Count = Planned.Made.size();
    for (std::size_t K = 0; K < Count; ++K) {
        CardEntry Entry;
        if (Asked.WordWide) {
            const bool Upper = Count == 2 && K == 0;
            Entry = {"",
                     0,
                     Count == 2 && K == 1 ? std::vector<std::size_t>{2, 3}
                                          : std::vector<std::size_t>{0, 1},
                     Upper ? "D31-D16" : "D15-D0",
                     Count == 2
                         ? Format("byte lanes %s as 16-bit words", Upper ? "0 and 1" : "2 and 3")
                         : std::string("the whole image as 16-bit words"),
                     Asked.Order,
                     {}};
        } else {
            Entry = ByteChipEntry(K, Count);
        }
        Entry.File = Planned.Made[K].Path;
        Entry.Size = Asked.EpromSize != 0 ? Asked.EpromSize
                                          : static_cast<std::int64_t>(Planned.Made[K].Bytes.size());
        if (Asked.Format != ChipFileFormat::Binary && Asked.EpromSize == 0) {
            // The file holds records: the chip's size is the image's share.
            Entry.Size = static_cast<std::int64_t>(Image.size() / Count);
        }
        Entry.Fits = PartsThatFit(Entry.Size, Asked.WordWide);
        Card.push_back(std::move(Entry));
    }
    return Card;
}

Change PlanSplit(std::span<const std::uint8_t> Image, const std::string& Folder,
                 const std::string& FileName, const SplitAsked& Asked, bool DryRun, LogSink& Log) {
    Change Planned;
    Planned.DryRun = DryRun;
    // The bytes that are checked are the bytes that are split.
    std::optional<ChipFiles> Chips = CheckedChipFiles(Image, FileName, Asked, Planned, Log);
    if (!Chips) {
        return Planned;
    }
    if (Asked.WordWide) {
        PlanWordWideFiles(*Chips, Folder, FileName, Asked, Planned);
        return WithCard(std::move(Planned), Image, Asked);
    }
    const std::size_t Count = Chips->Names.size();
    const auto ChipSize = static_cast<std::int64_t>(Chips->Contents[0].size());
    const std::string Fill = FillText(ChipSize, Asked.EpromSize);
    if (Chips->Swapped) {
        Planned.Notes.emplace_back(
            "Byte pairs exchanged back: the chips hold the machine's byte order.");
    }
    for (std::size_t K = 0; K < Count; ++K) {
        const std::string Path = Folder + NamedAs(Chips->Names[K], Asked.Format);  // beside it
        const std::string Chip = ChipDescription(K, Count);
        Bytes& Content = Chips->Contents[K];
        Bytes Filled =
            Asked.EpromSize == 0 ? std::move(Content) : RepeatedToFill(Content, Asked.EpromSize);
        Planned.Made.push_back({Path,
                                Asked.Format == ChipFileFormat::Binary
                                    ? std::move(Filled)
                                    : ProgrammerFile(Filled, Asked.Format),
                                "Chip " + Chip + " written to " + Path + Fill + ".",
                                "would write chip " + Chip + " to " + Path, Fill});
    }
    return WithCard(std::move(Planned), Image, Asked);
}

Change PlanJoin(std::vector<std::uint8_t> Image, std::size_t Count, const std::string& OutPath,
                const std::string& OutName, bool DryRun) {
    Change Planned;
    Planned.DryRun = DryRun;
    // What the chips make is checked from the bytes that are written, and told after the write.
    const GuardedOutcome Checked = RunGuarded(Planned.After, [&] {
        const CheckOutcome Found = CheckImageOfChips(Image, OutName, Planned.After);
        LogPublishedImage(Image, "The chips make", Planned.After);
        return Found;
    });
    Planned.Result = OutcomeOf(Checked, RepairMode::CheckOnly);
    const int Chips = static_cast<int>(Count);
    Planned.Made.push_back({OutPath, std::move(Image),
                            Format("%d chips joined into ", Chips) + OutPath + ".",
                            Format("would write the %d chips joined into ", Chips) + OutPath, ""});
    return Planned;
}

void RequireBytePairs(std::int64_t Size) {
    if (Size % 2 != 0) {
        throw ImageError("The file has an odd number of bytes (" + std::to_string(Size) +
                         "), so its bytes do not pair up.");
    }
}

Change PlanSwap(std::vector<std::uint8_t> Content, const std::string& InPath,
                const std::string& OutPath, bool DryRun) {
    RequireBytePairs(static_cast<std::int64_t>(Content.size()));
    SwapBytePairs(Content);
    Change Planned;
    Planned.DryRun = DryRun;
    const std::string Pairs = " byte pair of " + InPath + " exchanged into " + OutPath;
    Planned.Made.push_back(
        {OutPath, std::move(Content), "Every" + Pairs + ".", "would write every" + Pairs, ""});
    return Planned;
}

}  // namespace quorvex
