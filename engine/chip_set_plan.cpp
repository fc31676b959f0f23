#include "engine/chip_set_plan.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/chips.h"
#include "engine/image_sizes.h"
#include "engine/unsummed.h"

namespace quorvex {

namespace {

// The chip counts of a set.
constexpr std::size_t ChipCounts[] = {2, 4, SixChipCount};

}  // namespace

bool IsReadableSetSize(std::int64_t Size, std::size_t Count) {
    return IsCheckedImageSize(Size) || (Count == SixChipCount && Size == SixChipImageSize);
}

bool IsChipSet(const std::vector<std::string>& Names, const std::vector<std::int64_t>& Sizes) {
    if (std::find(std::begin(ChipCounts), std::end(ChipCounts), Names.size()) ==
            std::end(ChipCounts) ||
        Sizes.size() != Names.size() ||
        std::count(Sizes.begin(), Sizes.end(), Sizes[0]) !=
            static_cast<std::ptrdiff_t>(Sizes.size()) ||
        !IsReadableSetSize(Sizes[0] * static_cast<std::int64_t>(Sizes.size()), Names.size())) {
        return false;
    }
    return LanesByName(Names) || !IsCheckedImageSize(Sizes[0]);
}

std::vector<PlannedCheck> PlanChecks(const std::vector<std::string>& Names,
                                     const std::vector<std::int64_t>& Sizes) {
    if (!Names.empty() && IsChipSet(Names, Sizes)) {
        std::vector<std::size_t> Order(Names.size());
        const auto Lanes = LanesByName(Names);
        for (std::size_t K = 0; K < Names.size(); ++K) {
            Order[Lanes ? (*Lanes)[K] : K] = K;
        }
        const std::int64_t Made = Sizes[0] * static_cast<std::int64_t>(Names.size());
        return {{Order, IsReadableSetSize(Made, Names.size())}};
    }
    std::vector<PlannedCheck> Plan;
    for (std::size_t K = 0; K < Names.size(); ++K) {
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
    return Unsummed.has_value();
}

}  // namespace quorvex
