#include "engine/chips/chip_split.h"
#include "engine/base/byte_order.h"

#include <optional>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/chips/chips.h"
#include "engine/image/image_content.h"
#include "engine/image/unsummed.h"

namespace quorvex {

namespace {

std::size_t ChipCount(const ImageContent& Layout, std::size_t ChosenLanes) {
    if (Layout.LaneCount > 1) {
        if (ChosenLanes != 0 && ChosenLanes != Layout.LaneCount) {
            throw ImageError(
                Format("The image keeps a sum in each of %d byte lanes; it is not "
                       "split into %d chips.",
                       static_cast<int>(Layout.LaneCount), static_cast<int>(ChosenLanes)));
        }
        return Layout.LaneCount;
    }
    if (ChosenLanes == 0) {
        throw ImageError(
            "The image's sum covers one region, so its route has no chip split: it goes into 2 "
            "or 4 chips when their number is chosen.",
            Finding::ChipCountNeeded);
    }
    return ChosenLanes;
}

// An image without a sum has the chips of its machine; --lanes may only name their number.
std::size_t UnsummedChipCount(const UnsummedImage& Image, std::size_t ChosenLanes) {
    if (ChosenLanes != 0 && ChosenLanes != Image.ChipCount) {
        throw ImageError(Format("The image goes into its %d chips; it is not split into %d.",
                                static_cast<int>(Image.ChipCount), static_cast<int>(ChosenLanes)));
    }
    return Image.ChipCount;
}

std::optional<UnsummedImage> Unsummed(std::span<const std::uint8_t> Image) {
    return FindUnsummedImage(Image, static_cast<std::int64_t>(Image.size()));
}

// Two images are not one set of chips.
void RequireOneChipSet(const ImageContent& Content) {
    if (Content.FollowedBy == SecondHalf::OtherImage) {
        throw ImageError(
            "The file holds two 256 KB images, so it is not one set of chips: split each "
            "256 KB image on its own.");
    }
}

// What Image holds, for a split.
ImageContent DecideForSplit(std::span<const std::uint8_t> Image, Reading As) {
    RequireWholeDump(Image, static_cast<std::int64_t>(Image.size()));
    ImageContent Content = DecideContentQuietly(Image, As);
    RequireOneChipSet(Content);
    return Content;
}

// The chip counts that Image splits into and the bytes that its chips share out.
struct SplitShape {
    std::vector<std::size_t> Counts;
    std::size_t SharedBytes;
};

// The shape of a summed image's split, from the decision of what it holds.
SplitShape ShapeOfLayout(const ImageContent& Layout, std::size_t FileSize) {
    RequireOneChipSet(Layout);
    // A 256 KB image held in a 512 KB file goes into the chips of a 256 KB image.
    const std::size_t Shared =
        Layout.FollowedBy ? static_cast<std::size_t>(Layout.CheckSize) : FileSize;
    if (Layout.LaneCount > 1) {
        return {{Layout.LaneCount}, Shared};
    }
    return {{2, 4}, Shared};
}

SplitShape ShapeOfSplit(std::span<const std::uint8_t> Image, Reading As) {
    if (const std::optional<UnsummedImage> NoSum = Unsummed(Image)) {
        return {{NoSum->ChipCount}, Image.size()};
    }
    return ShapeOfLayout(DecideForSplit(Image, As), Image.size());
}

// The shape of Image's split from the decision that its check made, Content.
SplitShape ShapeOfDecided(std::span<const std::uint8_t> Image, const ImageContent& Content) {
    if (const std::optional<UnsummedImage> NoSum = Unsummed(Image)) {
        return {{NoSum->ChipCount}, Image.size()};
    }
    return ShapeOfLayout(Content, Image.size());
}

std::vector<ChipFileChoice> ChoicesOf(const SplitShape& Shape, const std::string& Stem) {
    std::vector<ChipFileChoice> Choices;
    for (const std::size_t Count : Shape.Counts) {
        Choices.push_back({Shape.SharedBytes / Count, ChipFileNames(Stem, Count)});
    }
    return Choices;
}

}  // namespace

std::vector<std::size_t> ChipCountChoices(std::span<const std::uint8_t> Image, Reading As) {
    return ShapeOfSplit(Image, As).Counts;
}

std::vector<std::size_t> ChipCountChoices(std::span<const std::uint8_t> Image,
                                          const ImageContent& Content) {
    return ShapeOfDecided(Image, Content).Counts;
}

std::vector<ChipFileChoice> ChipFileChoices(std::span<const std::uint8_t> Image,
                                            const std::string& Stem, Reading As) {
    return ChoicesOf(ShapeOfSplit(Image, As), Stem);
}

std::vector<ChipFileChoice> ChipFileChoices(std::span<const std::uint8_t> Image,
                                            const ImageContent& Content, const std::string& Stem) {
    return ChoicesOf(ShapeOfDecided(Image, Content), Stem);
}

namespace {

// The chip files of Image as Layout (its decision, or the chip count of an image without a sum,
// NoSum) shares it out.
ChipFiles SplitByLayout(std::span<const std::uint8_t> Image, const ImageContent& Layout,
                        const std::optional<UnsummedImage>& NoSum, const std::string& Stem,
                        std::size_t ChosenLanes) {
    const std::size_t Count =
        NoSum ? UnsummedChipCount(*NoSum, ChosenLanes) : ChipCount(Layout, ChosenLanes);
    // A 256 KB image held in a 512 KB file goes into the chips of a 256 KB image.
    const std::span<const std::uint8_t> ImageBytes =
        Image.first(Layout.FollowedBy ? static_cast<std::size_t>(Layout.CheckSize) : Image.size());
    std::vector<std::uint8_t> Ordered(ImageBytes.begin(), ImageBytes.end());
    if (Layout.Swapped) {
        SwapBytePairs(Ordered);
    }
    return {Layout.Swapped, ChipFileNames(Stem, Count), SplitChipSet(Ordered, Count)};
}

}  // namespace

ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const std::string& Stem,
                             std::size_t ChosenLanes, Reading As) {
    if (const std::optional<UnsummedImage> NoSum = Unsummed(Image)) {
        return SplitIntoChipFiles(Image, *NoSum, Stem, ChosenLanes);
    }
    return SplitByLayout(Image, DecideForSplit(Image, As), std::nullopt, Stem, ChosenLanes);
}

ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const ImageContent& Content,
                             const std::string& Stem, std::size_t ChosenLanes) {
    RequireOneChipSet(Content);
    return SplitByLayout(Image, Content, std::nullopt, Stem, ChosenLanes);
}

ChipFiles SplitIntoChipFiles(std::span<const std::uint8_t> Image, const UnsummedImage& NoSum,
                             const std::string& Stem, std::size_t ChosenLanes) {
    ImageContent Layout;
    Layout.Swapped = NoSum.Swapped;
    Layout.LaneCount = NoSum.ChipCount;
    return SplitByLayout(Image, Layout, NoSum, Stem, ChosenLanes);
}

}  // namespace quorvex
