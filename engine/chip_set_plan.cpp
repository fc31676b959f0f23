/*
 * Decides how a group of files, given by name and size, is checked: as a verify, where one file is
 * the image that the others split into chips; as one chip set joined into an image; or each file
 * on its own. PlanChecks tries these in that order and returns the first that fits, with chips in
 * lane order when their names give one. IsReadableSetSize is the size test behind every plan.
 */
#include "engine/chip_set_plan.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/chip_set_stream.h"
#include "engine/chips.h"
#include "engine/image_sizes.h"
#include "engine/memory_stream.h"
#include "engine/process.h"
#include "engine/unsummed.h"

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
        // LanesByName gives the lane of the K-th of these names, and that file goes into that
        // lane's slot; when the names give no lanes, the files keep the order of Indices.
        Order[Lanes ? (*Lanes)[K] : K] = Indices[K];
    }
    return Order;
}

// The verify of the one image among the files whose size all the others together have, when
// they are 2, 4 or 6 of one size.
std::optional<PlannedCheck> PlanVerify(const std::vector<std::string>& Names,
                                       const std::vector<std::int64_t>& Sizes) {
    const std::size_t Chips = Names.size() - 1;
    // A verify needs the image plus 2, 4 or 6 chips, so 3, 5 or 7 files.
    if (Names.size() < 3 ||
        std::find(std::begin(ChipCounts), std::end(ChipCounts), Chips) == std::end(ChipCounts)) {
        return std::nullopt;
    }
    std::optional<PlannedCheck> Found;
    for (std::size_t Image = 0; Image < Names.size(); ++Image) {
        std::vector<std::size_t> Others;
        for (std::size_t K = 0; K < Names.size(); ++K) {
            // The chips are measured against file 0, or file 1 when file 0 is the candidate.
            // Example, sizes 128K, 64K, 64K: as candidate 0, files 1 and 2 match and 2 x 64K is
            // 128K, so it fits if that size is readable; as candidate 1, the reference is 128K,
            // only file 0 matches, and one chip is not two.
            if (K != Image && Sizes[K] == Sizes[Image == 0 ? 1 : 0]) {
                Others.push_back(K);
            }
        }
        const std::int64_t ChipSize = Sizes[Image == 0 ? 1 : 0];
        if (Others.size() != Chips || Sizes[Image] != ChipSize * static_cast<std::int64_t>(Chips) ||
            !IsReadableSetSize(Sizes[Image], Chips)) {
            continue;
        }
        if (Found) {
            return std::nullopt;  // two could be the image: none is taken for it
        }
        std::vector<std::size_t> Files{Image};
        const std::vector<std::size_t> Ordered = InLaneOrder(Names, Others);
        Files.insert(Files.end(), Ordered.begin(), Ordered.end());
        Found = PlannedCheck{Files, true, true};
    }
    return Found;
}

}  // namespace

bool IsReadableSetSize(std::int64_t Size, std::size_t Count) {
    // A file of TOS 1.x's size is read too: its header tells a dump cut short.
    return IsCheckedImageSize(Size) ||
           ((Count == SixChipCount || Count == 1) && Size == SixChipImageSize);
}

bool IsChipSet(const std::vector<std::string>& Names, const std::vector<std::int64_t>& Sizes) {
    // An empty list fails on the count before Sizes[0] is read; every file must have the first
    // one's size, and together they must make a readable image.
    if (std::find(std::begin(ChipCounts), std::end(ChipCounts), Names.size()) ==
            std::end(ChipCounts) ||
        Sizes.size() != Names.size() ||
        std::count(Sizes.begin(), Sizes.end(), Sizes[0]) !=
            static_cast<std::ptrdiff_t>(Sizes.size()) ||
        !IsReadableSetSize(Sizes[0] * static_cast<std::int64_t>(Sizes.size()), Names.size())) {
        return false;
    }
    // Files that each already have an image's size are taken as chips only when their names give
    // lanes; otherwise PlanChecks checks each on its own.
    return LanesByName(Names) || !IsCheckedImageSize(Sizes[0]);
}

std::vector<PlannedCheck> PlanChecks(const std::vector<std::string>& Names,
                                     const std::vector<std::int64_t>& Sizes) {
    if (const auto Verify = PlanVerify(Names, Sizes)) {
        return {*Verify};
    }
    if (!Names.empty() && IsChipSet(Names, Sizes)) {
        const std::int64_t Made = Sizes[0] * static_cast<std::int64_t>(Names.size());
        return {{InLaneOrder(Names, AllOf(Names.size())), IsReadableSetSize(Made, Names.size())}};
    }
    std::vector<PlannedCheck> Plan;
    for (std::size_t K = 0; K < Names.size(); ++K) {
        // Each file alone, readable only if its own size is.
        Plan.push_back({{K}, IsReadableSetSize(Sizes[K], 1)});
    }
    return Plan;
}

std::vector<std::uint8_t> JoinChipSet(const std::vector<std::span<const std::uint8_t>>& Chips) {
    return Chips.size() == SixChipCount ? JoinSixChips(Chips) : JoinChips(Chips);
}

bool LogImageWithoutSum(std::span<const std::uint8_t> Image, const std::string& Name,
                        LogSink& Log) {
    const auto Size = static_cast<std::int64_t>(Image.size());
    const std::optional<UnsummedImage> Unsummed = FindUnsummedImage(Image, Size);
    if (Unsummed) {
        LogUnsummedImage(Name, *Unsummed, Size, Log);
    }
    // True when the image was found to carry no sum and was logged as such, so the caller stops
    // before checking a sum.
    return Unsummed.has_value();
}

CheckOutcome CheckSixChipImage(const std::vector<std::uint8_t>& Image, const std::string& Name,
                               LogSink& Log) {
    RequireMachineOrder(Image, SixChipCount);
    // An image without a sum ends here with NoSum; any other goes through ProcessImage in
    // check-only mode, so nothing is written.
    if (LogImageWithoutSum(Image, Name, Log)) {
        return CheckOutcome::NoSum;
    }
    MemoryStream Made(Image);
    return ProcessImage(Made, Name, Log, RepairMode::CheckOnly);
}

}  // namespace quorvex
