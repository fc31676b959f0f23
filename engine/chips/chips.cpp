#include "engine/chips/chips.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/image_sizes.h"

namespace quorvex {

namespace {

// The chips of Image, Count of them: byte I of chip K is image byte Offset({K, I}). Chip by
// chip, in the order of the chip's bytes, so that no byte costs a division and the compiler can
// widen the loop.
template <class ImageOffset>
std::vector<std::vector<std::uint8_t>> SplitBy(std::span<const std::uint8_t> Image,
                                               std::size_t Count, ImageOffset Offset) {
    const std::size_t ChipSize = Image.size() / Count;
    std::vector<std::vector<std::uint8_t>> Chips(Count, std::vector<std::uint8_t>(ChipSize));
    const std::uint8_t* const From = Image.data();
    for (std::size_t Chip = 0; Chip < Count; ++Chip) {
        std::uint8_t* const To = Chips[Chip].data();
        for (std::size_t I = 0; I < ChipSize; ++I) {
            To[I] = From[Offset(ChipPlace{Chip, static_cast<std::int64_t>(I)})];
        }
    }
    return Chips;
}

// The image that Chips (all of one size) make: byte I of chip K is image byte Offset({K, I}).
template <class ImageOffset>
std::vector<std::uint8_t> JoinBy(const std::vector<std::span<const std::uint8_t>>& Chips,
                                 ImageOffset Offset) {
    const std::size_t ChipSize = Chips.front().size();
    std::vector<std::uint8_t> Image(ChipSize * Chips.size());
    std::uint8_t* const To = Image.data();
    for (std::size_t Chip = 0; Chip < Chips.size(); ++Chip) {
        const std::uint8_t* const From = Chips[Chip].data();
        for (std::size_t I = 0; I < ChipSize; ++I) {
            To[Offset(ChipPlace{Chip, static_cast<std::int64_t>(I)})] = From[I];
        }
    }
    return Image;
}

// Text with its ASCII letters in lower case, as chip file names are written and compared.
std::string Lowered(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

std::vector<std::int64_t> SizesOf(const std::vector<std::span<const std::uint8_t>>& Chips) {
    std::vector<std::int64_t> Sizes;
    for (const auto& Chip : Chips) {
        Sizes.push_back(static_cast<std::int64_t>(Chip.size()));
    }
    return Sizes;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> SplitChips(std::span<const std::uint8_t> Image,
                                                  std::size_t LaneCount) {
    if (LaneCount == 0 || Image.size() % LaneCount != 0) {
        throw ImageError("An image of " + std::to_string(Image.size()) +
                         " bytes does not split into " + std::to_string(LaneCount) + " chips.");
    }
    return SplitBy(Image, LaneCount, [LaneCount](ChipPlace Place) {
        return static_cast<std::size_t>(OffsetInImage(Place, LaneCount));
    });
}

std::vector<std::uint8_t> JoinChips(const std::vector<std::span<const std::uint8_t>>& Chips) {
    CommonChipSize(SizesOf(Chips));
    const std::size_t Count = Chips.size();
    return JoinBy(Chips, [Count](ChipPlace Place) {
        return static_cast<std::size_t>(OffsetInImage(Place, Count));
    });
}

std::int64_t CommonChipSize(std::span<const std::int64_t> Sizes) {
    if (Sizes.empty()) {
        throw ImageError(NoChipText);
    }
    if (std::all_of(Sizes.begin(), Sizes.end(),
                    [&Sizes](std::int64_t Size) { return Size == Sizes.front(); })) {
        return Sizes.front();
    }
    std::string List;
    for (std::size_t K = 0; K < Sizes.size(); ++K) {
        List += (K == 0 ? "" : K + 1 == Sizes.size() ? " and " : ", ") + std::to_string(Sizes[K]);
    }
    throw ImageError("The chips differ in size (" + List + " bytes).");
}

std::string ChipName(std::size_t Chip, std::size_t Count) {
    if (Count == 2) {
        return Chip == 0 ? "HI" : "LO";
    }
    if (Count == SixChipCount) {
        return (Chip % 2 == 0 ? "hi" : "lo") + std::to_string(Chip / 2);
    }
    return std::to_string(Chip);
}

std::vector<std::string> ChipFileNames(const std::string& Stem, std::size_t Count) {
    std::vector<std::string> Names;
    for (std::size_t K = 0; K < Count; ++K) {
        Names.push_back(Stem + "_" + Lowered(ChipName(K, Count)) + ".bin");
    }
    return Names;
}

std::string ImageStem(const std::string& FileName) {
    const std::size_t Dot = FileName.find_last_of('.');
    return Dot == std::string::npos || Dot == 0 ? FileName : FileName.substr(0, Dot);
}

std::vector<std::vector<std::uint8_t>> SplitSixChips(std::span<const std::uint8_t> Image) {
    if (static_cast<std::int64_t>(Image.size()) != SixChipImageSize) {
        throw ImageError("An image of " + std::to_string(Image.size()) +
                         " bytes is not one of six 32 KB chips (" +
                         std::to_string(SixChipImageSize) + " bytes).");
    }
    return SplitBy(Image, SixChipCount, [](ChipPlace Place) {
        return static_cast<std::size_t>(OffsetInSixChipImage(Place));
    });
}

std::vector<std::uint8_t> JoinSixChips(const std::vector<std::span<const std::uint8_t>>& Chips) {
    if (Chips.size() != SixChipCount || CommonChipSize(SizesOf(Chips)) != SixChipSize) {
        throw ImageError("Six chips of " + std::to_string(SixChipSize) +
                         " bytes each make a 192 KB image.");
    }
    return JoinBy(Chips, [](ChipPlace Place) {
        return static_cast<std::size_t>(OffsetInSixChipImage(Place));
    });
}

std::vector<std::vector<std::uint8_t>> SplitChipSet(std::span<const std::uint8_t> Image,
                                                    std::size_t Count) {
    return Count == SixChipCount ? SplitSixChips(Image) : SplitChips(Image, Count);
}

std::vector<std::uint8_t> JoinChipSet(const std::vector<std::span<const std::uint8_t>>& Chips) {
    return Chips.size() == SixChipCount ? JoinSixChips(Chips) : JoinChips(Chips);
}

namespace {

// What the stem of each chip file of a set of Count ends with, in lane order, taken from the
// names that a split gives: "_hi", "_lo" for two chips.
std::vector<std::string> ChipSuffixes(std::size_t Count) {
    std::vector<std::string> Suffixes;
    for (const std::string& Name : ChipFileNames("", Count)) {
        Suffixes.push_back(ImageStem(Name));
    }
    return Suffixes;
}

}  // namespace

std::optional<std::vector<std::size_t>> LanesByName(const std::vector<std::string>& Names) {
    const std::vector<std::string> Suffixes = ChipSuffixes(Names.size());
    std::vector<std::size_t> Lanes;
    for (const std::string& Name : Names) {
        const std::string Stem = Lowered(ImageStem(Name));
        const auto Found =
            std::find_if(Suffixes.begin(), Suffixes.end(),
                         [&](const std::string& Suffix) { return Stem.ends_with(Suffix); });
        const auto Lane = static_cast<std::size_t>(Found - Suffixes.begin());
        if (Found == Suffixes.end() || std::count(Lanes.begin(), Lanes.end(), Lane) > 0) {
            return std::nullopt;
        }
        Lanes.push_back(Lane);
    }
    return Lanes;
}

WritePlan SplitPlanIntoChips(const FilePlan& ImagePlan, std::size_t ChipCount) {
    // Each chip's changed bytes by their offset in the chip: (new, old).
    std::vector<std::map<std::int64_t, std::pair<std::uint8_t, std::uint8_t>>> Chips(ChipCount);
    for (const PlannedRegion& Region : ImagePlan.Regions) {
        for (std::size_t I = 0; I < Region.New.size(); ++I) {
            const std::int64_t At = Region.Offset + static_cast<std::int64_t>(I);
            if (Region.New[I] != Region.Old[I]) {
                const ChipPlace Place = PlaceInChips(At, ChipCount);
                Chips[Place.Chip][Place.Offset] = {Region.New[I], Region.Old[I]};
            }
        }
    }
    WritePlan Plan;
    for (std::size_t K = 0; K < ChipCount; ++K) {
        if (Chips[K].empty()) {
            continue;
        }
        // One region for each run of changed bytes that stand side by side in the chip: a
        // lane's sum is its chip's last two bytes, written together, and os_conf's byte stands
        // far from them, in a region of its own.
        FilePlan Chip{K, {}};
        for (const auto& [At, Bytes] : Chips[K]) {
            if (Chip.Regions.empty() ||
                Chip.Regions.back().Offset +
                        static_cast<std::int64_t>(Chip.Regions.back().New.size()) !=
                    At) {
                Chip.Regions.push_back({At, {}, {}});
            }
            Chip.Regions.back().New.push_back(Bytes.first);
            Chip.Regions.back().Old.push_back(Bytes.second);
        }
        Plan.Files.push_back(std::move(Chip));
    }
    return Plan;
}

}  // namespace quorvex
