#include "engine/chips/chip_set_plan.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/image/published_releases.h"
#include "engine/image/unsummed.h"

namespace quorvex {

namespace {

// The chip counts of a set.
constexpr std::size_t ChipCounts[] = {2, 4, SixChipCount};

// The indices 0 to Count - 1.
std::vector<std::size_t> AllOf(std::size_t Count) {
    std::vector<std::size_t> Indices(Count);
    for (std::size_t K = 0; K < Count; ++K) {
        Indices[K] = K;
    }
    return Indices;
}

// Of the files at Indices (among all of Names), their indices in lane order by their names'
// ends, or as given.
std::vector<std::size_t> InLaneOrder(const std::vector<std::string>& Names,
                                     const std::vector<std::size_t>& Indices) {
    std::vector<std::string> Chips;
    for (const std::size_t Index : Indices) {
        Chips.push_back(Names[Index]);
    }
    const auto Lanes = LanesByName(Chips);
    std::vector<std::size_t> Order(Indices.size());
    for (std::size_t K = 0; K < Indices.size(); ++K) {
        Order[Lanes ? (*Lanes)[K] : K] = Indices[K];
    }
    return Order;
}

// Whether every file at Indices is known to start as an image (Image true) or known not to.
bool AllStart(const ImageStarts& Starts, const std::vector<std::size_t>& Indices, bool Image) {
    return !Indices.empty() && std::all_of(Indices.begin(), Indices.end(), [&](std::size_t K) {
        return K < Starts.size() && Starts[K] == Image;
    });
}

// "Taken as the chips of one image, in the order given (their names tell no chip): a.bin as
// HI, b.bin as LO." of the chips at Order, in lane order; for a verify, "... read back from
// tos.img, ...".
std::string TakenLine(const std::vector<std::string>& Names, const std::vector<std::size_t>& Order,
                      std::optional<std::size_t> Image) {
    std::vector<std::string> Chips;
    for (const std::size_t Index : Order) {
        Chips.push_back(Names[Index]);
    }
    std::string Line = Image ? "Taken as the chips read back from " + Names[*Image] + ", "
                             : std::string("Taken as the chips of one image, ");
    Line += LanesByName(Chips) ? "in the order of their names: "
                               : "in the order given (their names tell no chip): ";
    for (std::size_t Lane = 0; Lane < Chips.size(); ++Lane) {
        Line += (Lane == 0 ? "" : ", ") + Chips[Lane] + " as " + ChipName(Lane, Chips.size());
    }
    return Line + ".";
}

// Whether chips that together have ChipsSize bytes can be an image's of ImageSize bytes: its
// chips as they are, repeated for a larger EPROM, or those of a 256 KB image that a 512 KB file
// holds.
bool FitsImage(std::int64_t ImageSize, std::int64_t ChipsSize) {
    if (ChipsSize * 2 == ImageSize) {
        return true;
    }
    for (std::int64_t Repeats = 1; Repeats <= 8; Repeats *= 2) {
        if (ImageSize * Repeats == ChipsSize) {
            return true;
        }
    }
    return false;
}

// The verify of the one image among the files that the others, 2, 4 or 6 of one size, can be
// the chips of: together of its size, or, when they are named as chips are or it alone starts as
// an image, of a size that larger EPROMs or a 256 KB image in a 512 KB file explain; where that
// leaves more than one, the one so told.
std::optional<PlannedCheck> PlanVerify(const std::vector<std::string>& Names,
                                       const std::vector<std::int64_t>& Sizes,
                                       const ImageStarts& Starts) {
    const std::size_t Chips = Names.size() - 1;
    if (Names.size() < 3 ||
        std::find(std::begin(ChipCounts), std::end(ChipCounts), Chips) == std::end(ChipCounts)) {
        return std::nullopt;
    }
    std::vector<PlannedCheck> Found, ToldChips;
    for (std::size_t Image = 0; Image < Names.size(); ++Image) {
        std::vector<std::size_t> Others;
        std::vector<std::string> OtherNames;
        for (std::size_t K = 0; K < Names.size(); ++K) {
            if (K != Image && Sizes[K] == Sizes[Image == 0 ? 1 : 0]) {
                Others.push_back(K);
                OtherNames.push_back(Names[K]);
            }
        }
        const std::int64_t ChipsSize = Sizes[Image == 0 ? 1 : 0] * static_cast<std::int64_t>(Chips);
        // Sizes that only repeats or a 256 KB image in a 512 KB file explain need the chips' names
        // too, or an image that starts as one beside chips that do not.
        const bool Named = LanesByName(OtherNames).has_value();
        const bool Told =
            Named || (AllStart(Starts, {Image}, true) && AllStart(Starts, Others, false));
        if (Others.size() != Chips || !IsReadableSetSize(Sizes[Image], Chips) ||
            !FitsImage(Sizes[Image], ChipsSize) || (ChipsSize != Sizes[Image] && !Told)) {
            continue;
        }
        std::vector<std::size_t> Files{Image};
        const std::vector<std::size_t> Ordered = InLaneOrder(Names, Others);
        Files.insert(Files.end(), Ordered.begin(), Ordered.end());
        Found.push_back({Files, true, true, TakenLine(Names, Ordered, Image)});
        if (Told) {
            ToldChips.push_back(Found.back());
        }
    }
    if (Found.size() == 1) {
        return Found.front();
    }
    if (ToldChips.size() == 1) {
        return ToldChips.front();
    }
    return std::nullopt;  // two could be the image: none is taken for it
}

}  // namespace

bool MakesReadableSet(std::int64_t ChipSize, std::size_t Count) {
    for (std::int64_t Repeats = 1; Repeats <= 8; Repeats *= 2) {
        if (ChipSize % Repeats == 0 &&
            IsReadableSetSize(ChipSize / Repeats * static_cast<std::int64_t>(Count), Count)) {
            return true;
        }
    }
    return false;
}

bool IsReadableSetSize(std::int64_t Size, std::size_t Count) {
    // A file of TOS 1.x's size is read too: its header tells a dump cut short.
    return IsCheckedImageSize(Size) ||
           ((Count == SixChipCount || Count == 1) && Size == SixChipImageSize);
}

bool IsChipSet(const std::vector<std::string>& Names, const std::vector<std::int64_t>& Sizes,
               const ImageStarts& Starts) {
    if (std::find(std::begin(ChipCounts), std::end(ChipCounts), Names.size()) ==
            std::end(ChipCounts) ||
        Sizes.size() != Names.size() ||
        std::count(Sizes.begin(), Sizes.end(), Sizes[0]) !=
            static_cast<std::ptrdiff_t>(Sizes.size()) ||
        !MakesReadableSet(Sizes[0], Names.size())) {
        return false;
    }
    return LanesByName(Names) || !IsCheckedImageSize(Sizes[0]) ||
           AllStart(Starts, AllOf(Names.size()), false);
}

std::vector<PlannedCheck> PlanChecks(const std::vector<std::string>& Names,
                                     const std::vector<std::int64_t>& Sizes,
                                     const ImageStarts& Starts) {
    if (const auto Verify = PlanVerify(Names, Sizes, Starts)) {
        return {*Verify};
    }
    if (!Names.empty() && IsChipSet(Names, Sizes, Starts)) {
        const std::vector<std::size_t> Order = InLaneOrder(Names, AllOf(Names.size()));
        return {{Order, true, false, TakenLine(Names, Order, std::nullopt)}};
    }
    std::vector<PlannedCheck> Plan;
    for (std::size_t K = 0; K < Names.size(); ++K) {
        Plan.push_back({{K}, IsReadableSetSize(Sizes[K], 1)});
    }
    return Plan;
}

namespace {

// The copies in a chip file that the files of a set are taken to hold at most: eight copies of
// a 128 KB chip fill a 27C080.
constexpr std::size_t MostRepeats = 8;

// The first offset in any of Chips where it differs from its first Period bytes repeated.
std::optional<std::pair<std::size_t, std::size_t>> FirstDifference(
    const std::vector<std::span<const std::uint8_t>>& Chips, std::size_t Period) {
    for (std::size_t K = 0; K < Chips.size(); ++K) {
        if (const auto At = FirstRepeatDifference(Chips[K], Period)) {
            return std::pair{K, *At};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ChipRepeats> FindChipRepeats(const std::vector<std::span<const std::uint8_t>>& Chips,
                                           const std::vector<std::string>& Names) {
    const std::size_t Size = Chips.empty() ? 0 : Chips[0].size();
    const std::size_t Count = Chips.size();
    if (Size == 0 || std::any_of(Chips.begin(), Chips.end(),
                                 [Size](const auto& Chip) { return Chip.size() != Size; })) {
        return std::nullopt;  // the join says what is wrong with their sizes
    }
    // Of the chip sizes that make an image, the one whose copies agree furthest.
    std::optional<std::pair<std::size_t, std::size_t>> Latest;
    std::size_t LatestPeriod = 0;
    for (std::size_t Repeats = MostRepeats; Repeats >= 2; Repeats /= 2) {
        const std::size_t Period = Size / Repeats;
        if (Size % Repeats != 0 ||
            !IsReadableSetSize(static_cast<std::int64_t>(Period * Count), Count)) {
            continue;
        }
        const auto Differs = FirstDifference(Chips, Period);
        if (!Differs) {
            return ChipRepeats{static_cast<std::int64_t>(Period), Repeats};
        }
        if (!Latest || Differs->second > Latest->second) {
            Latest = Differs;
            LatestPeriod = Period;
        }
    }
    if (!Latest || IsReadableSetSize(static_cast<std::int64_t>(Size * Count), Count)) {
        return std::nullopt;
    }
    throw ImageError(
        Format("%s has %s bytes, which no chip of an image has, and its copies of "
               "its first %s bytes differ first at offset 0x%05llX.",
               Names[Latest->first].c_str(), WithThousands(static_cast<std::int64_t>(Size)).c_str(),
               WithThousands(static_cast<std::int64_t>(LatestPeriod)).c_str(),
               static_cast<unsigned long long>(Latest->second)));
}

std::string ChipRepeatsLine(const ChipRepeats& Repeats) {
    return "Each chip file is " + BurntRepeatedText(Repeats.ChipSize, Repeats.Repeats) +
           "; it is read as that chip.";
}

std::vector<std::span<const std::uint8_t>> RepeatedChipsRead(
    const std::vector<std::span<const std::uint8_t>>& Chips,
    const std::optional<ChipRepeats>& Repeats) {
    if (!Repeats) {
        return Chips;
    }
    std::vector<std::span<const std::uint8_t>> Read;
    for (const auto& Chip : Chips) {
        Read.push_back(Chip.first(static_cast<std::size_t>(Repeats->ChipSize)));
    }
    return Read;
}

std::vector<std::uint8_t> JoinRepeatedChipSet(
    const std::vector<std::span<const std::uint8_t>>& Chips, const std::vector<std::string>& Names,
    LogSink& Log) {
    const std::optional<ChipRepeats> Repeats = FindChipRepeats(Chips, Names);
    if (Repeats) {
        Log.LogMessage(ChipRepeatsLine(*Repeats));
    }
    return JoinChipSet(RepeatedChipsRead(Chips, Repeats));
}

bool LogImageWithoutSum(std::span<const std::uint8_t> Image, const std::string& Name,
                        LogSink& Log) {
    const auto Size = static_cast<std::int64_t>(Image.size());
    const std::optional<UnsummedImage> Unsummed = FindUnsummedImage(Image, Size);
    if (Unsummed) {
        LogUnsummedImage(Name, *Unsummed, Size, Log);
    }
    return Unsummed.has_value();
}

CheckOutcome CheckImageOfChips(const std::vector<std::uint8_t>& Image, const std::string& Name,
                               LogSink& Log) {
    if (LogImageWithoutSum(Image, Name, Log)) {
        return CheckOutcome::NoSum;
    }
    MemoryStream Made(Image);
    return ProcessImage(Made, Name, Log, RepairMode::CheckOnly);
}

void LogPublishedImage(std::span<const std::uint8_t> Image, const std::string& Subject,
                       LogSink& Log) {
    if (const PublishedPart* Row = FindPublished(Image, PublishedReleases())) {
        Log.LogMessage(Subject + " the published " + ReleaseName(*Row) + " image.");
    }
}

}  // namespace quorvex
