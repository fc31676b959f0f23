/*
 * Builds an ImageInfo report on a file's bytes without writing or logging anything. DescribeImage
 * and DescribeImageStream set the file's name and size, then hand the bytes to Describe. Describe
 * reads the header and names a published release; then it stops at an unsummed image, gives a file
 * of slots one report per slot, or records the decided layout, sums and verdict. An exception
 * thrown on the way is caught at the entry points and turned into a Refused report by Refuse.
 * LayoutName, HoldsName, SlotStatusWord and ImageInfoJson then turn a finished report into words
 * and one JSON line.
 */
#include "engine/report/image_info.h"

#include "engine/base/byte_order.h"
#include "engine/chips/chip_card.h"

#include <algorithm>
#include <array>
#include <exception>

#include "engine/base/checked.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/json_text.h"
#include "engine/chips/chips.h"
#include "engine/image/image_content.h"
#include "engine/image/published_releases.h"
#include "engine/image/unsummed.h"

namespace quorvex {

namespace {

// Enough of a file's start for its OS header and the EmuTOS marker.
constexpr std::size_t StartSize = 64;

SumLayout LayoutOf(const ImageContent& Content) {
    // Two or four byte lanes give one sum per chip; a single sum is Whole when it covers the whole
    // file and Half when it covers less.
    if (Content.LaneCount == 2) {
        return SumLayout::TwoLanes;
    }
    if (Content.LaneCount == 4) {
        return SumLayout::FourLanes;
    }
    return Content.CheckSize == Content.FileSize ? SumLayout::Whole : SumLayout::Half;
}

// The sums of each image in the machine's chip order: in a byte-swapped file each lane of a
// pair of lanes holds the other chip's bytes. The second image's chips are the first's again,
// named "HI copy" for a copy and "HI second" for another image.
std::vector<ChipSum> ChipSums(const ImageContent& Content) {
    std::vector<const SumEntry*> Ordered;
    for (const SumEntry& Sum : Content.Sums) {
        Ordered.push_back(&Sum);
    }
    // Sorting by Copy first puts all of the first image's chips before the second's, each group in
    // chip order; stable_sort keeps the decided order among equal keys.
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const SumEntry* A, const SumEntry* B) {
        return A->Copy != B->Copy ? A->Copy < B->Copy : A->Chip < B->Chip;
    });
    const char* Suffix = Content.FollowedBy == SecondHalf::Copy ? " copy" : " second";
    std::vector<ChipSum> Sums;
    for (const SumEntry* Sum : Ordered) {
        // A single-lane sum covers a region, so it gets no chip name and no file lane.
        std::string Chip = Sum->LaneCount == 1 ? "" : ChipName(Sum->Chip, Sum->LaneCount);
        const std::optional<std::size_t> FileLane =
            Sum->LaneCount == 1 ? std::nullopt : std::optional<std::size_t>(Sum->Lane);
        Sums.push_back(
            {Chip + (Sum->Copy != 0 ? Suffix : ""), Sum->Stored, Sum->Calculated, FileLane});
    }
    return Sums;
}

// Fills in what Content (the whole file, or its start when FileSize is no image size) shows.
// Whether the table has a release of Size bytes, so that a file of that size is read whole to
// be named.
bool IsPublishedSize(std::int64_t Size) {
    // Any row of that size counts, whatever its version or country.
    const ReleaseTable& Table = PublishedReleases();
    return std::any_of(Table.begin(), Table.end(),
                       [Size](const PublishedPart& Row) { return Row.Size == Size; });
}

// The release that Content (the whole file) is, or a note that a published version and
// country's image has none of their hashes.
void NameRelease(ImageInfo& Info, std::span<const std::uint8_t> Content, std::int64_t FileSize,
                 const ReleaseTable& Releases) {
    // A release is only named from the whole file; the 64-byte start that DescribeImageStream
    // passes for other sizes is skipped here.
    if (static_cast<std::int64_t>(Content.size()) != FileSize) {
        return;
    }
    // Without a header the file is looked up as not swapped.
    const bool Swapped = Info.Header && Info.Header->Swapped;
    if (const PublishedPart* Row = FindPublishedImage(Content, Swapped, Releases)) {
        Info.Release = ReleaseName(*Row);
        return;
    }
    // Unpublished needs a header whose country is known and whose version the table publishes for
    // that country's code; without a header it stays false.
    const Country* Place = Info.Header ? FindCountry(CountryOf(Info.Header->Conf)) : nullptr;
    Info.Unpublished =
        Place != nullptr && IsPublishedVersion(Info.Header->Version, Place->Code, Releases);
}

void DescribeSlots(ImageInfo& Info, std::span<const std::uint8_t> Content,
                   const ImageContent& Decided, const ReleaseTable& Releases);

void Describe(ImageInfo& Info, std::span<const std::uint8_t> Content, std::int64_t FileSize,
              Reading As, const ReleaseTable& Releases = PublishedReleases()) {
    Info.Header = ReadOsHeader(Content);
    // The release is named before the unsummed check returns, so an unsummed published image is
    // still named.
    NameRelease(Info, Content, FileSize, Releases);
    if (FindUnsummedImage(Content, FileSize)) {
        Info.Status = Verdict::Unsummed;
        return;
    }
    // A file that matches a published release but is not of a size the check takes is refused,
    // with that release named in the message.
    if (Info.Release && !IsCheckedImageSize(FileSize)) {
        throw ImageError(
            std::string(UnsupportedSizeText) + " This is the published " + *Info.Release +
            Format(" image; it is %lld bytes, not a ROM image.", static_cast<long long>(FileSize)));
    }
    checked::Narrow<std::int32_t>(FileSize);  // as the check refuses 2 GiB and more
    RequireWholeDump(Content, FileSize);
    const ImageContent Decided = DecideContentQuietly(Content, As);
    // A file of slots is reported slot by slot and gets no layout or sums of its own.
    if (!Decided.Slots.empty()) {
        DescribeSlots(Info, Content, Decided, Releases);
        return;
    }
    Info.Layout = LayoutOf(Decided);
    Info.FollowedBy = Decided.FollowedBy;
    Info.Sums = ChipSums(Decided);
    // The verdict is Correct only when every stored sum equals its calculated one; a single
    // mismatch makes it Wrong.
    const bool AllOk = std::all_of(Info.Sums.begin(), Info.Sums.end(),
                                   [](const ChipSum& Sum) { return Sum.Ok(); });
    Info.Status = AllOk ? Verdict::Correct : Verdict::Wrong;
    // The decision is kept so that what is built on the same bytes splits them as this check
    // decided.
    Info.Decision = Decided;
}

void Refuse(ImageInfo& Info, const std::exception& Error);

// The report on each slot of Decided, a file of slots whose bytes are Content; the file's
// verdict is wrong when a slot's is, correct when a slot's is, and unsummed when no slot holds
// an image with a sum.
void DescribeSlots(ImageInfo& Info, std::span<const std::uint8_t> Content,
                   const ImageContent& Decided, const ReleaseTable& Releases) {
    bool AnyWrong = false, AnyCorrect = false;
    for (const Slot& Each : Decided.Slots) {
        ImageInfo Report;
        Report.File = Info.File;
        Report.Size = Each.Size;
        Report.Offset = Each.Offset;
        Report.Holds = Each.Holds;
        // Each slot's bytes are viewed in place and described as a file of the slot's size.
        const std::span<const std::uint8_t> Bytes = Content.subspan(
            static_cast<std::size_t>(Each.Offset), static_cast<std::size_t>(Each.Size));
        if (Each.Holds == SlotHolds::Image) {
            try {
                // Slots are always read with Reading::FromBytes, whatever As the file itself was
                // described with.
                Describe(Report, Bytes, Each.Size, Reading::FromBytes, Releases);
            } catch (const std::exception& Error) {
                // A slot that throws is refused on its own, and the file goes on with its other
                // slots.
                Refuse(Report, Error);
            }
        } else {
            // A slot that holds no image only gets its header read and counts as unsummed.
            Report.Header = ReadOsHeader(Bytes);
            Report.Status = Verdict::Unsummed;
        }
        AnyWrong = AnyWrong || Report.Status == Verdict::Wrong;
        AnyCorrect = AnyCorrect || Report.Status == Verdict::Correct;
        Info.Slots.push_back(std::move(Report));
    }
    // One wrong slot makes the file Wrong even if others are correct; a refused slot counts as
    // neither, so slots that are all refused or unsummed make the file Unsummed.
    Info.Status = AnyWrong ? Verdict::Wrong : AnyCorrect ? Verdict::Correct : Verdict::Unsummed;
    Info.Decision = Decided;
}

void Refuse(ImageInfo& Info, const std::exception& Error) {
    // Header, Release and Size set before the error are kept; only what the check would have
    // decided is cleared.
    Info.Layout = SumLayout::None;
    Info.Sums.clear();
    Info.Decision.reset();
    Info.Status = Verdict::Refused;
    Info.Why = RefusalOf(Error);
}

std::string JsonText(const char* Text) {
    return Text == nullptr ? "null" : JsonString(Text);
}

std::string JsonSums(const std::vector<ChipSum>& Sums) {
    std::string List = "[";
    for (const ChipSum& Sum : Sums) {
        // A comma goes before each entry except the first, written while the list still holds only
        // "[".
        List += (List.size() > 1 ? "," : "");
        List += "{\"lane\":" + (Sum.Chip.empty() ? std::string("null") : JsonString(Sum.Chip)) +
                ",\"file_lane\":" +
                (Sum.FileLane ? std::to_string(*Sum.FileLane) : std::string("null")) +
                Format(",\"stored\":\"%04X\",\"calculated\":\"%04X\",\"ok\":%s}",
                       unsigned{Sum.Stored}, unsigned{Sum.Calculated}, Sum.Ok() ? "true" : "false");
    }
    return List + "]";
}

}  // namespace

ImageInfo DescribeImage(const std::string& File, std::span<const std::uint8_t> Content, Reading As,
                        const ReleaseTable& Releases) {
    ImageInfo Info;
    Info.File = File;
    // Size is set before Describe runs, so a refused report still carries the file's size.
    Info.Size = static_cast<std::int64_t>(Content.size());
    try {
        Describe(Info, Content, *Info.Size, As, Releases);
    } catch (const std::exception& Error) {
        Refuse(Info, Error);
    }
    return Info;
}

ImageInfo DescribeImageStream(const std::string& Path, ImageStream& File, Reading As) {
    ImageInfo Info;
    Info.File = Path;
    try {
        // If File.Size throws, Size is never set and the report is refused without a size.
        const std::int64_t Size = File.Size();
        Info.Size = Size;
        // An image of the check's two sizes, a file of slots' or a published release's is read
        // whole; of any other file the start is enough to tell what it holds.
        if (IsCheckedImageSize(Size) || IsSlotFileSize(Size) || IsPublishedSize(Size)) {
            const auto Length = static_cast<std::size_t>(Size);
            const ImageMemory Image = File.ReadImage(Length);
            Describe(Info, {Image.get(), Length}, Size, As);
            return Info;
        }
        std::array<std::uint8_t, StartSize> Buffer{};
        // The start is at most 64 bytes and never more than the file; a negative size gives an
        // empty span. A 1000-byte file yields 64 bytes, a 10-byte file 10.
        const std::span<std::uint8_t> Start = std::span(Buffer).first(
            static_cast<std::size_t>(std::clamp<std::int64_t>(Size, 0, StartSize)));
        // Only the bytes that ReadFromStart reports are passed while FileSize stays the full size,
        // so NameRelease sees a partial read and names nothing.
        Describe(Info, Start.first(ReadFromStart(File, Start)), Size, As);
    } catch (const std::exception& Error) {
        Refuse(Info, Error);
    }
    return Info;
}

ImageInfo RefusedImageInfo(const std::string& File, const std::exception& Error) {
    ImageInfo Info;
    Info.File = File;
    // Size is left empty, which ImageInfoJson writes as null.
    Refuse(Info, Error);
    return Info;
}

const char* LayoutName(SumLayout Layout) {
    switch (Layout) {
        case SumLayout::Whole:
            return "whole";
        case SumLayout::Half:
            return "half";
        case SumLayout::TwoLanes:
            return "2 lanes";
        case SumLayout::FourLanes:
            return "4 lanes";
        case SumLayout::None:
            break;
    }
    // SumLayout::None returns nullptr, which JsonText writes as null.
    return nullptr;
}

const char* HoldsName(SecondHalf Rest) {
    switch (Rest) {
        case SecondHalf::Copy:
            return "256 KB twice";
        case SecondHalf::Fill:
            return "256 KB and fill";
        case SecondHalf::OtherImage:
            return "256 KB and another TOS 2.x image";
        case SecondHalf::Other:
            break;
    }
    // SecondHalf::Other falls through to this text.
    return "256 KB and other data";
}

Machines MachinesOfInfo(const ImageInfo& Info) {
    // Whether the layout is Half is passed to MachinesOf along with the version; without a header
    // there are no machines.
    return Info.Header ? MachinesOf(Info.Header->Version, Info.Layout == SumLayout::Half)
                       : Machines{};
}

std::string ImageInfoJson(const ImageInfo& Info) {
    const std::optional<OsHeader>& Header = Info.Header;
    // A missing header, an unknown country or a date that DateText can't render each give null
    // below.
    const Country* Place = Header ? FindCountry(CountryOf(Header->Conf)) : nullptr;
    const std::optional<std::string> Date = Header ? DateText(Header->Date) : std::nullopt;
    std::string Json = "{\"file\":" + JsonString(Info.File);
    Json += ",\"size\":" + (Info.Size ? std::to_string(*Info.Size) : "null");
    Json += ",\"byte_order\":" + JsonText(Header ? ByteOrderName(Header->Swapped) : nullptr);
    Json += ",\"version\":" + (Header ? JsonString(VersionText(Header->Version)) : "null");
    Json += ",\"date\":" + (Date ? JsonString(*Date) : "null");
    Json += ",\"country\":" + JsonText(Place ? Place->Name : nullptr);
    // An empty country code is written as null rather than as an empty string.
    Json += ",\"country_code\":" + JsonText(Place && *Place->Code != '\0' ? Place->Code : nullptr);
    Json += ",\"video\":" + JsonText(Header ? VideoName(IsPal(Header->Conf)) : nullptr);
    Json += ",\"os_base\":" + (Header ? std::to_string(Header->Base) : "null");
    Json += ",\"release\":" + (Info.Release ? JsonString(*Info.Release) : "null");
    Json += ",\"machines\":[";
    const Machines For = MachinesOfInfo(Info);
    for (std::size_t K = 0; K < For.Names.size(); ++K) {
        // Appended piece by piece: MinGW's GCC warns of an overlap in a literal + string.
        Json += K == 0 ? "" : ",";
        Json += JsonString(For.Names[K]);
    }
    Json += "]";
    Json += ",\"layout\":" + JsonText(LayoutName(Info.Layout));
    Json += ",\"holds\":" + JsonText(Info.FollowedBy ? HoldsName(*Info.FollowedBy) : nullptr);
    Json += ",\"sums\":" + JsonSums(Info.Sums);
    Json += ",\"status\":" + JsonString(VerdictWord(Info.Status));
    Json +=
        ",\"message\":" + (Info.Status == Verdict::Refused ? JsonString(Info.Why.Message) : "null");
    if (!Info.Slots.empty()) {
        Json += ",\"slots\":[";
        for (std::size_t K = 0; K < Info.Slots.size(); ++K) {
            const ImageInfo& Slot = Info.Slots[K];
            // Each slot's own report is rendered recursively and its "status" rewritten; the first
            // ',"status":' in Own is the slot's own, since that key precedes any "slots" list.
            std::string Own = ImageInfoJson(Slot);
            const std::string Status = ",\"status\":" + JsonString(VerdictWord(Slot.Status));
            Own.replace(Own.find(Status), Status.size(),
                        ",\"status\":" + JsonString(SlotStatusWord(Slot)));
            Json += Format("%s{\"slot\":%d,\"offset\":%lld,", K == 0 ? "" : ",",
                           static_cast<int>(K), static_cast<long long>(Slot.Offset)) +
                    Own.substr(1);
        }
        Json += "]";
    }
    return Json + "}";
}

const char* SlotStatusWord(const ImageInfo& Slot) {
    // Empty and EmuTOS slots are named for what they hold; any other slot gives its verdict's
    // word.
    if (Slot.Holds == SlotHolds::Empty) {
        return "empty";
    }
    return Slot.Holds == SlotHolds::EmuTos ? "EmuTOS" : VerdictWord(Slot.Status);
}

}  // namespace quorvex
