#include "engine/image/image_content.h"

#include <algorithm>
#include <array>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/crc/crc16.h"
#include "engine/image/os_header.h"
#include "engine/sums/sum_reading.h"

namespace quorvex {

namespace {

struct Route {
    std::uint8_t MajorVersion;
    std::int32_t FileSize;
    const char* Line;  // takes the major version, the minor version and the file size
    std::int32_t CheckSize;
    std::size_t LaneCount;  // 1: one sum over CheckSize bytes; 2 or 4: a sum in each byte lane
};

// The rows exclude each other. A major version of 2 at 512 KB is an ST-Book image unless its
// bytes show a 256 KB image held in its first half, which takes the 256 KB row.
constexpr std::array<Route, 4> Routes{{
    {4, Size512K,
     "TOS version %d.%2.2d detected with size %d. Using standard CRC check with CHECKSIZE = "
     "512 KB.",
     Size512K, 1},
    {2, Size512K,
     "ST-Book TOS version %d.%2.2d detected with size %d. Using CRC check with CHECKSIZE = "
     "256 KB.",
     Size256K, 1},
    {2, Size256K,
     "TOS version %d.%2.2d detected with size %d. Splitting data to two parts for separate CRC "
     "checks.",
     Size256K, 2},
    {3, Size512K,
     "TOS version %d.%2.2d detected with size %d. Splitting data to four parts for separate CRC "
     "checks.",
     Size512K, 4},
}};

// The checks are for these lane counts.
constexpr bool EveryRouteHasItsCheck() {
    for (const Route& Row : Routes) {
        if (Row.LaneCount != 1 && Row.LaneCount != 2 && Row.LaneCount != 4) {
            return false;
        }
    }
    return true;
}
static_assert(EveryRouteHasItsCheck());

const Route& FindRoute(std::uint8_t MajorVersion, std::int32_t FileSize) {
    for (const Route& Row : Routes) {
        if (Row.MajorVersion == MajorVersion && Row.FileSize == FileSize) {
            return Row;
        }
    }
    throw ImageError(UnsupportedRouteText);
}

// True for a byte-swapped image, false for normal byte order.
bool DetectByteOrder(std::span<const std::uint8_t> Data, LogSink& Log) {
    const std::optional<bool> Swapped = StartsSwapped(Data);
    if (!Swapped) {
        throw ImageError("Invalid file format. Unable to determine byte order.");
    }
    Log.LogMessage(*Swapped ? "Byte order: Swapped." : "Byte order: Not swapped.");
    return *Swapped;
}

// The route of a 256 KB TOS 2.x image, which a 512 KB TOS 2.x file may hold in its first half.
const Route& Image256KRoute() {
    return FindRoute(2, Size256K);
}

// A copy that differs from the image in more bytes than this, outside its sums, is not taken
// for a copy: a changed header word or two is what a copy patched alone shows.
constexpr std::size_t MostBytesACopyDiffers = 64;

// The sums of the file's images as its bytes stand, each span run through the CRC once: the
// evidence of what a 512 KB TOS 2.x file holds and the map of its sums take the same readings.
class SumReadings {
  public:
    SumReadings(std::span<const std::uint8_t> File, bool Swapped)
        : File_(File), Swapped_(Swapped) {}

    // The sums of the CheckSize bytes at Start, as a route with LaneCount lanes reads them
    // (1: one sum over the region).
    std::vector<SumReading> Of(std::int64_t Start, std::int32_t CheckSize, std::size_t LaneCount) {
        for (const Pass& Made : Passes_) {
            if (Made.Start == Start && Made.CheckSize == CheckSize && Made.LaneCount == LaneCount) {
                return Made.Sums;
            }
        }
        const std::span<const std::uint8_t> Image =
            File_.subspan(static_cast<std::size_t>(Start), static_cast<std::size_t>(CheckSize));
        Passes_.push_back({Start, CheckSize, LaneCount,
                           LaneCount == 1
                               ? std::vector<SumReading>{ReadRegionSum(Image, CheckSize, Swapped_)}
                               : ReadLaneSums(Image, LaneCount)});
        return Passes_.back().Sums;
    }

  private:
    // The readings of one pass over a span.
    struct Pass {
        std::int64_t Start;
        std::int32_t CheckSize;
        std::size_t LaneCount;
        std::vector<SumReading> Sums;
    };
    std::span<const std::uint8_t> File_;
    bool Swapped_;
    std::vector<Pass> Passes_;
};

bool AllRight(const std::vector<SumReading>& Sums) {
    return std::all_of(Sums.begin(), Sums.end(),
                       [](const SumReading& Sum) { return Sum.Stored == Sum.Calculated; });
}

// The lane sums of the 256 KB TOS 2.x image at Start, as its route checks them, are right.
bool LaneSumsRight(SumReadings& Readings, std::int64_t Start) {
    const Route& Row = Image256KRoute();
    return AllRight(Readings.Of(Start, Row.CheckSize, Row.LaneCount));
}

// One byte, 00 or FF, throughout: each byte the same as the one before it, which compares the
// half with itself a byte on, as a block.
bool IsFill(std::span<const std::uint8_t> Half) {
    const std::uint8_t Fill = Half.front();
    return (Fill == 0x00 || Fill == 0xFF) && std::equal(Half.begin() + 1, Half.end(), Half.begin());
}

// A copy is compared a block at a time, as memory is; only a block that differs is walked byte
// by byte.
constexpr std::size_t CopyBlockSize = 4096;

// Counts into Found the bytes from Begin to End in which Second differs from First; false once
// they are too many for a copy.
bool CountDifferences(std::span<const std::uint8_t> First, std::span<const std::uint8_t> Second,
                      std::size_t Begin, std::size_t End, CopyDifference& Found) {
    for (std::size_t I = Begin; I < End; ++I) {
        if (First[I] != Second[I]) {
            if (Found.Count++ == 0) {
                Found.FirstAt = SecondImageOffset + static_cast<std::int64_t>(I);
            }
            if (Found.Count > MostBytesACopyDiffers) {
                return false;
            }
        }
    }
    return true;
}

// How Second differs from First outside the sum block; nothing when in too many bytes, or when
// it does not start as the image does (its byte order and version), since a copy's header is
// changed with the image's.
std::optional<CopyDifference> CompareCopy(std::span<const std::uint8_t> First,
                                          std::span<const std::uint8_t> Second) {
    if (!std::equal(First.begin(), First.begin() + 4, Second.begin())) {
        return std::nullopt;
    }
    // The bytes at the image's end that hold its lane sums, two a lane.
    const std::size_t SumBlockSize = 2 * Image256KRoute().LaneCount;
    const std::size_t Compared = First.size() - SumBlockSize;
    CopyDifference Found{0, 0};
    for (std::size_t Block = 0; Block < Compared; Block += CopyBlockSize) {
        const std::size_t End = std::min(Block + CopyBlockSize, Compared);
        const std::span<const std::uint8_t> Part = First.subspan(Block, End - Block);
        if (!std::equal(Part.begin(), Part.end(), Second.subspan(Block).begin()) &&
            !CountDifferences(First, Second, Block, End, Found)) {
            return std::nullopt;
        }
    }
    return Found;
}

// The file's second 256 KB begin with the header of a TOS 2.x image in the file's byte order:
// a second image, whatever its sums, as a change cut between its os_conf and its sums leaves
// them wrong.
bool IsOtherImage(std::span<const std::uint8_t> Second, bool Swapped) {
    const std::optional<OsHeader> Header = ReadOsHeader(Second);
    return Header && Header->Swapped == Swapped && MajorVersionOf(Header->Version) == 2;
}

struct SecondHalfFound {
    SecondHalf Rest;
    std::optional<CopyDifference> Differs;  // a copy that is not quite the same
};

SecondHalfFound ClassifySecondHalf(std::span<const std::uint8_t> File, bool Swapped) {
    const auto Half = static_cast<std::size_t>(Size256K);
    const std::span<const std::uint8_t> First = File.first(Half), Second = File.subspan(Half);
    if (const std::optional<CopyDifference> Copy = CompareCopy(First, Second)) {
        return {SecondHalf::Copy, Copy->Count != 0 ? Copy : std::nullopt};
    }
    if (IsFill(Second)) {
        return {SecondHalf::Fill, std::nullopt};
    }
    return {IsOtherImage(Second, Swapped) ? SecondHalf::OtherImage : SecondHalf::Other,
            std::nullopt};
}

std::string AmbiguityText(SecondHalf Rest) {
    return std::string("The file holds 256 KB followed by ") +
           (Rest == SecondHalf::Fill ? "fill" : "other data") +
           ", and neither the two lane sums of a 256 KB TOS 2.x image nor the one sum of an "
           "ST-Book image are right in them: it is either a 256 KB TOS 2.x image followed by " +
           (Rest == SecondHalf::Fill ? "fill" : "other data") +
           " or an ST-Book image, and which of the two cannot be told, so nothing is written.";
}

// Whether a 512 KB TOS 2.x file holds a 256 KB image in its first half, and what follows it.
// Right sums are the strongest evidence, and no reading writes over sums that another finds
// right. A 256 KB image with right lane sums in either half (which an ST-Book image carries by
// accident once in 2^32) shows that reading: a change or a repair cut between the two images
// always leaves one of them right. Else a right ST-Book sum shows an ST-Book image, even one
// stored twice. Else a second half that repeats the first but for a few bytes, or that begins
// with a TOS 2.x header, shows a 256 KB image whose sums are wrong. What is left is either.
std::optional<SecondHalfFound> Find256KImage(std::span<const std::uint8_t> File, bool Swapped,
                                             Reading As, SumReadings& Readings) {
    if (As == Reading::AsStBook) {
        return std::nullopt;
    }
    const SecondHalfFound Found = ClassifySecondHalf(File, Swapped);
    const bool TwoImages = Found.Rest == SecondHalf::Copy || Found.Rest == SecondHalf::OtherImage;
    if (As == Reading::As256K || LaneSumsRight(Readings, 0) ||
        (TwoImages && LaneSumsRight(Readings, SecondImageOffset))) {
        return Found;
    }
    if (AllRight(Readings.Of(0, Size256K, 1))) {
        return std::nullopt;
    }
    if (TwoImages) {
        return Found;
    }
    throw ImageError(AmbiguityText(Found.Rest), Finding::TwoReadings);
}

std::string CopyDifferenceLine(const CopyDifference& Differs) {
    return Format(
        "The copy differs from the image in %d byte%s besides its sums, the first at offset "
        "%lld.",
        static_cast<int>(Differs.Count), Differs.Count == 1 ? "" : "s",
        static_cast<long long>(Differs.FirstAt));
}

// The sums of one image of Content at Start.
void AddImageSums(const ImageContent& Content, SumReadings& Readings, std::int64_t Start,
                  std::size_t Copy, std::vector<SumEntry>& Sums) {
    const std::vector<SumReading> Image = Readings.Of(Start, Content.CheckSize, Content.LaneCount);
    for (std::size_t K = 0; K < Image.size(); ++K) {
        const SumReading& Sum = Image[K];
        Sums.push_back({{Start + static_cast<std::int64_t>(Sum.At[0]),
                         Start + static_cast<std::int64_t>(Sum.At[1])},
                        Start,
                        Content.LaneCount,
                        K,
                        Content.LaneCount != 1 ? InByteOrder(K, Content.Swapped) : K,
                        Copy,
                        Sum.Stored,
                        Sum.Calculated,
                        Content.CheckSize});
    }
}

// Every sum of Content, in the order of the check's lines.
std::vector<SumEntry> MapSums(const ImageContent& Content, SumReadings& Readings) {
    std::vector<SumEntry> Sums;
    const std::vector<std::int64_t> Starts = Content.ImageStarts();
    for (std::size_t Copy = 0; Copy < Starts.size(); ++Copy) {
        AddImageSums(Content, Readings, Starts[Copy], Copy, Sums);
    }
    return Sums;
}

// The right sums of the reading of a 512 KB TOS 2.x file that As set aside.
std::vector<SumEntry> SetAsideSums(const ImageContent& Content, std::span<const std::uint8_t> File,
                                   Reading As, SumReadings& Readings) {
    ImageContent Other = Content;
    Other.CheckSize = Size256K;
    if (As == Reading::As256K) {
        Other.LaneCount = 1;
        Other.FollowedBy = std::nullopt;
    } else {
        Other.LaneCount = Image256KRoute().LaneCount;
        Other.FollowedBy = ClassifySecondHalf(File, Content.Swapped).Rest;
    }
    std::vector<SumEntry> Right;
    for (const SumEntry& Sum : MapSums(Other, Readings)) {
        if (!Sum.Wrong()) {
            Right.push_back(Sum);
        }
    }
    return Right;
}

// Refuses New when it makes wrong a sum that the reading set aside holds right.
void RequireSetAsideKept(const ImageContent& Content, std::span<const std::uint8_t> New) {
    SumReadings Readings(New, Content.Swapped);
    for (const SumEntry& Sum : Content.SetAside) {
        const SumReading After = Readings.Of(Sum.Start, Sum.CheckSize, Sum.LaneCount)[Sum.Lane];
        if (After.Stored != After.Calculated) {
            throw ImageError(
                Sum.LaneCount == 1
                    ? "The ST-Book sum over the file's first 256 KB is right, and reading it as "
                      "a 256 KB TOS 2.x image would write over it, so nothing is written."
                    : "The lane sums of a 256 KB TOS 2.x image are right in the file, and "
                      "reading it as an ST-Book image would write over them, so nothing is "
                      "written.");
        }
    }
}

// The lines of a decision, kept to be shown in their place among a check's lines.
class KeptLines : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines.push_back(Msg); }
    std::vector<std::string> Lines;
};

// Adds the sums of slot K at Offset (in the slot's own offsets) to Sums, in the file's.
void AddSlotSums(std::size_t K, std::int64_t Offset, std::vector<SumEntry> Slotted,
                 std::vector<SumEntry>& Sums) {
    for (SumEntry& Sum : Slotted) {
        Sum.At = {Sum.At[0] + Offset, Sum.At[1] + Offset};
        Sum.Start += Offset;
        Sum.Slot = K;
        Sums.push_back(Sum);
    }
}

// EmuTOS's marker as a byte-swapped file holds it.
bool HasSwappedEmuTosMarker(std::span<const std::uint8_t> Start) {
    constexpr std::array<std::uint8_t, 4> Swapped{'T', 'E', 'S', 'O'};
    return Start.size() >= EmuTosMarkerAt + 4 &&
           std::equal(Swapped.begin(), Swapped.end(), Start.begin() + EmuTosMarkerAt);
}

// What a slot of Size bytes holds, when it holds what a switch board's slot may: fill, or a
// TOS header (in either byte order) of a version whose image fits the slot.
std::optional<Slot> ReadSlot(std::span<const std::uint8_t> Bytes) {
    Slot Found;
    Found.Size = static_cast<std::int32_t>(Bytes.size());
    if (IsFill(Bytes)) {
        Found.Fill = Bytes.front();
        return Found;
    }
    const std::optional<OsHeader> Header = ReadOsHeader(Bytes);
    if (!Header) {
        return std::nullopt;
    }
    Found.Version = Header->Version;
    Found.Swapped = Header->Swapped;
    const std::uint8_t Major = MajorVersionOf(Header->Version);
    if (HasEmuTosMarker(Bytes) || HasSwappedEmuTosMarker(Bytes)) {
        Found.Holds = SlotHolds::EmuTos;
    } else if (Major == 1) {
        Found.Holds = SlotHolds::Unsummed;
    } else if (Major == 2 || ((Major == 3 || Major == 4) && Found.Size == Size512K)) {
        Found.Holds = SlotHolds::Image;
    } else {
        return std::nullopt;  // no image of that version fits the slot
    }
    return Found;
}

// The slots of File when every slot of one size holds what a slot may and the first is no
// fill; nothing when no size does.
std::optional<std::vector<Slot>> SlotsOfSize(std::span<const std::uint8_t> File,
                                             std::int32_t SlotSize) {
    std::vector<Slot> Slots;
    for (std::size_t Offset = 0; Offset + static_cast<std::size_t>(SlotSize) <= File.size();
         Offset += static_cast<std::size_t>(SlotSize)) {
        std::optional<Slot> Found =
            ReadSlot(File.subspan(Offset, static_cast<std::size_t>(SlotSize)));
        if (!Found || (Offset == 0 && Found->Holds == SlotHolds::Empty)) {
            return std::nullopt;
        }
        Found->Offset = static_cast<std::int64_t>(Offset);
        Slots.push_back(std::move(*Found));
    }
    return Slots;
}

// A 512 KB file whose first half is a TOS 2.x image keeps the readings of a 256 KB image (a
// copy, fill, another TOS 2.x image in its byte order) and of an ST-Book image whose sum is
// right; a second half that begins with any other TOS header makes it two slots.
bool KeepsItsOwnReading(std::span<const std::uint8_t> File, const std::vector<Slot>& Slots) {
    const Slot& First = Slots[0];
    if (First.Holds != SlotHolds::Image) {
        return false;
    }
    const Slot& Second = Slots[1];
    if (Second.Holds == SlotHolds::Image && Second.Swapped == First.Swapped) {
        return true;
    }
    SumReadings Readings(File, First.Swapped);
    return !LaneSumsRight(Readings, 0) && AllRight(Readings.Of(0, Size256K, 1));
}

// The slots of File, a file of 512 KB, 1, 2 or 4 MB, when it holds slots: the smallest slot
// size whose slots all hold what a slot may. A 512 KB file holds two, both with a header, and
// only where it is no file that a 512 KB reading takes.
std::optional<std::vector<Slot>> FindSlots(std::span<const std::uint8_t> File) {
    const auto Size = static_cast<std::int64_t>(File.size());
    if (Size == Size512K) {
        std::optional<std::vector<Slot>> Slots = SlotsOfSize(File, Size256K);
        if (!Slots || Slots->back().Holds == SlotHolds::Empty || KeepsItsOwnReading(File, *Slots)) {
            return std::nullopt;
        }
        return Slots;
    }
    if (!IsSlotFileSize(Size)) {
        return std::nullopt;
    }
    for (const std::int32_t SlotSize : CheckedImageSizes) {
        if (std::optional<std::vector<Slot>> Slots = SlotsOfSize(File, SlotSize)) {
            return Slots;
        }
    }
    return std::nullopt;
}

ImageContent DecideSlots(std::span<const std::uint8_t> File, std::vector<Slot> Slots,
                         LogSink& Log) {
    ImageContent Content;
    Content.FileSize = static_cast<std::int32_t>(File.size());
    Content.Swapped = Slots[0].Swapped;
    Content.MajorVersion = MajorVersionOf(Slots[0].Version);
    Content.MinorVersion = MinorVersionOf(Slots[0].Version);
    Log.LogMessage(Format("The file holds %d slots of %d KB, one after the other.",
                          static_cast<int>(Slots.size()), Slots[0].Size / 1024));
    for (std::size_t K = 0; K < Slots.size(); ++K) {
        Slot& Each = Slots[K];
        if (Each.Holds != SlotHolds::Image) {
            continue;
        }
        KeptLines Lines;
        try {
            Each.Image.push_back(DecideContent(File.subspan(static_cast<std::size_t>(Each.Offset),
                                                            static_cast<std::size_t>(Each.Size)),
                                               Lines));
        } catch (const ImageError& Error) {
            throw ImageError(
                Format("Slot %d of %d: ", static_cast<int>(K), static_cast<int>(Slots.size())) +
                Error.Message());
        }
        Each.Lines = std::move(Lines.Lines);
        AddSlotSums(K, Each.Offset, Each.Image.front().Sums, Content.Sums);
    }
    // A switch board's chips hold every slot: a pair of chips takes the even and odd bytes of
    // the whole file where its first image's lanes go into two.
    if (!Slots[0].Image.empty()) {
        Content.LaneCount = Slots[0].Image.front().LaneCount;
    }
    Content.Slots = std::move(Slots);
    return Content;
}

}  // namespace

std::vector<std::int64_t> ImageContent::ImageStarts() const {
    if (!Slots.empty()) {
        std::vector<std::int64_t> Starts;
        for (const Slot& Each : Slots) {
            for (const ImageContent& Image : Each.Image) {
                for (const std::int64_t Start : Image.ImageStarts()) {
                    Starts.push_back(Each.Offset + Start);
                }
            }
        }
        return Starts;
    }
    if (FollowedBy == SecondHalf::Copy || FollowedBy == SecondHalf::OtherImage) {
        return {0, SecondImageOffset};
    }
    return {0};
}

bool ImageContent::AllRight() const {
    return std::none_of(Sums.begin(), Sums.end(), [](const SumEntry& Sum) { return Sum.Wrong(); });
}

void RequireImageSize(std::int64_t FileSize) {
    if (!IsCheckedImageSize(FileSize) && !IsSlotFileSize(FileSize)) {
        throw ImageError(UnsupportedSizeText);
    }
}

ImageContent DecideContent(std::span<const std::uint8_t> File, LogSink& Log, Reading As) {
    if (std::optional<std::vector<Slot>> Slots = FindSlots(File)) {
        return DecideSlots(File, std::move(*Slots), Log);
    }
    if (IsSlotFileSize(static_cast<std::int64_t>(File.size()))) {
        throw ImageError(UnsupportedSizeText);
    }
    Log.LogMessage("First 4 bytes of data: " + BytesToHex(File, 4));
    if (HasEmuTosMarker(File)) {
        Log.LogMessage("ETOS marker detected at bytes 44-47.");
        throw ImageError("EmuTOS images have no control sum.");
    }
    ImageContent Content;
    Content.Swapped = DetectByteOrder(File, Log);
    // The byte order is known, so the header reads.
    const OsHeader Header = ReadOsHeader(File).value();
    Content.MajorVersion = MajorVersionOf(Header.Version);
    Content.MinorVersion = MinorVersionOf(Header.Version);
    Content.FileSize = static_cast<std::int32_t>(File.size());
    std::int32_t RouteSize = Content.FileSize;
    SumReadings Readings(File, Content.Swapped);
    if (Content.MajorVersion == 2 && Content.FileSize == Size512K) {
        if (const auto Found = Find256KImage(File, Content.Swapped, As, Readings)) {
            Content.FollowedBy = Found->Rest;
            Content.CopyDiffers = Found->Differs;
            Log.LogMessage(Image256KLine(Found->Rest));
            if (Found->Differs) {
                Log.LogMessage(CopyDifferenceLine(*Found->Differs));
            }
            RouteSize = Size256K;
        }
    }
    const Route& Row = FindRoute(Content.MajorVersion, RouteSize);
    Log.LogMessage(
        Format(Row.Line, int{Content.MajorVersion}, int{Content.MinorVersion}, RouteSize));
    Content.LaneCount = Row.LaneCount;
    Content.CheckSize = Row.CheckSize;
    Content.Sums = MapSums(Content, Readings);
    if (As != Reading::FromBytes && Content.MajorVersion == 2 && Content.FileSize == Size512K) {
        Content.SetAside = SetAsideSums(Content, File, As, Readings);
    }
    return Content;
}

ImageContent DecideContentQuietly(std::span<const std::uint8_t> File, Reading As) {
    RequireImageSize(static_cast<std::int64_t>(File.size()));
    DiscardingLog Quiet;
    return DecideContent(File, Quiet, As);
}

std::vector<SumEntry> SumsAt(const ImageContent& Content, std::span<const std::uint8_t> File) {
    if (static_cast<std::int64_t>(File.size()) != Content.FileSize) {
        throw RangeCheckError();
    }
    if (!Content.Slots.empty()) {
        std::vector<SumEntry> Sums;
        for (std::size_t K = 0; K < Content.Slots.size(); ++K) {
            const Slot& Each = Content.Slots[K];
            for (const ImageContent& Image : Each.Image) {
                AddSlotSums(K, Each.Offset,
                            SumsAt(Image, File.subspan(static_cast<std::size_t>(Each.Offset),
                                                       static_cast<std::size_t>(Each.Size))),
                            Sums);
            }
        }
        return Sums;
    }
    SumReadings Readings(File, Content.Swapped);
    return MapSums(Content, Readings);
}

bool SumCovers(const SumEntry& Sum, std::int64_t At) {
    const std::int64_t Into = At - Sum.Start;
    if (Into < 0 || Into >= Sum.CheckSize - 2) {
        return false;
    }
    return Sum.LaneCount == 1 ||
           (Into % static_cast<std::int64_t>(Sum.LaneCount) ==
                static_cast<std::int64_t>(Sum.Lane) &&
            Into < Sum.CheckSize - static_cast<std::int64_t>(2 * Sum.LaneCount));
}

FilePlan PlanChanges(const ImageContent& Content, std::span<const std::uint8_t> Old,
                     std::span<const std::uint8_t> New) {
    RequireSetAsideKept(Content, New);
    FilePlan Plan;
    for (const std::int64_t Start : Content.ImageStarts()) {
        if (Start + static_cast<std::int64_t>(OsHeaderSize) <= Content.FileSize) {
            PlanRegion(Plan, Start + static_cast<std::int64_t>(OsConfAt), 2, Old, New);
        }
        std::int64_t First = Content.FileSize, Last = -1;
        for (const SumEntry& Sum : Content.Sums) {
            if (Sum.Start == Start) {
                First = std::min({First, Sum.At[0], Sum.At[1]});
                Last = std::max({Last, Sum.At[0], Sum.At[1]});
            }
        }
        PlanRegion(Plan, First, static_cast<std::size_t>(Last - First + 1), Old, New);
    }
    return Plan;
}

std::string SlotLine(const ImageContent& Content, std::size_t K) {
    const Slot& Each = Content.Slots[K];
    std::string Holds;
    switch (Each.Holds) {
        case SlotHolds::Image:
            Holds = "TOS " + VersionText(Each.Version);
            break;
        case SlotHolds::Unsummed:
            Holds = "TOS " + VersionText(Each.Version) + ", which carries no control sum";
            break;
        case SlotHolds::EmuTos:
            Holds = "EmuTOS, which keeps no control sum; not checked";
            break;
        case SlotHolds::Empty:
            Holds = Format("empty (%.2X throughout)", unsigned{Each.Fill});
            break;
    }
    if (Each.Holds != SlotHolds::Empty && Each.Swapped) {
        Holds += ", byte-swapped";
    }
    return Format("Slot %d of %d, at offset %lld (0x%llX): ", static_cast<int>(K),
                  static_cast<int>(Content.Slots.size()), static_cast<long long>(Each.Offset),
                  static_cast<unsigned long long>(Each.Offset)) +
           Holds + ".";
}

std::string Image256KLine(SecondHalf Rest) {
    switch (Rest) {
        case SecondHalf::Copy:
            return "The file holds a 256 KB image twice.";
        case SecondHalf::Fill:
            return "The file holds a 256 KB image followed by fill.";
        case SecondHalf::OtherImage:
            return "The file holds a 256 KB image followed by another TOS 2.x image.";
        case SecondHalf::Other:
            break;
    }
    return "The file holds a 256 KB image followed by other data.";
}

}  // namespace quorvex
