#include "engine/report/verify_report.h"
#include "engine/base/byte_order.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/json_text.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chip_verify.h"
#include "engine/chips/chips.h"
#include "engine/image/os_header.h"
#include "engine/image/published_releases.h"
#include "engine/report/image_info.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

bool IsSwappedFile(View Image) {
    return StartsSwapped(Image).value_or(false);
}

Bytes InMachineOrder(View Image) {
    Bytes Machine(Image.begin(), Image.end());
    if (IsSwappedFile(Image)) {
        SwapBytePairs(Machine);
    }
    return Machine;
}

// Where byte Offset of chip Lane of Count stands in the image file.
ImageOffsetOf OffsetsIn(View Image, std::size_t Count) {
    const bool Swapped = IsSwappedFile(Image);
    return [Count, Swapped](std::size_t Lane, std::int64_t Offset) -> std::int64_t {
        std::int64_t Machine = Offset;
        if (Count == SixChipCount) {
            Machine = OffsetInSixChipImage({Lane, Offset});
        } else if (Count > 1) {
            Machine = OffsetInImage({Lane, Offset}, Count);
        }
        return static_cast<std::int64_t>(InByteOrder(static_cast<std::size_t>(Machine), Swapped));
    };
}

// The Count chips that a split of Image writes, from the decision that the report on it made
// where it made one (an image without a sum has none; a refused one raises the check's error).
std::vector<Bytes> SplitOf(View Image, const ImageInfo& Info, std::size_t Count) {
    return (Info.Decision ? SplitIntoChipFiles(Image, *Info.Decision, "", Count)
                          : SplitIntoChipFiles(Image, "", Count))
        .Contents;
}

// The chip counts that Image splits into, from the same decision.
std::vector<std::size_t> CountsOf(View Image, const ImageInfo& Info) {
    return Info.Decision ? ChipCountChoices(Image, *Info.Decision) : ChipCountChoices(Image);
}

// The Count chips that Image makes, for read-backs of ReadSize bytes each: what a split writes,
// which for a file that holds a 256 KB image (FollowedBy, as the report on it decided) are the
// chips of that image; read-backs of the whole file's chips are compared with the whole file's.
std::vector<Bytes> ChipsOf(View Image, const ImageInfo& Info, std::size_t Count,
                           std::size_t ReadSize) {
    if (Info.FollowedBy && ReadSize * Count == Image.size()) {
        return SplitChips(InMachineOrder(Image), Count);
    }
    return SplitOf(Image, Info, Count);
}

// What the read-backs are compared with.
struct Expectation {
    std::vector<Bytes> Chips;
    ReadBackKind Kind;
    ImageOffsetOf Offsets;
    std::vector<std::string> Labels;
    std::size_t OneChipOf = 0;  // for one chip given where the image needs several: how many
};

std::size_t DifferingBytes(View A, View B) {
    std::size_t Count = 0;
    for (std::size_t I = 0; I < std::min(A.size(), B.size()); ++I) {
        Count += A[I] != B[I] ? 1u : 0u;
    }
    return Count;
}

// One read-back of the size of one of the image's chips: it is compared with the chip that it
// is closest to, as that chip.
std::optional<Expectation> AsOneChip(View Image, const ImageInfo& Info, View Read) {
    if (Read.empty() || Read.size() >= Image.size()) {
        return std::nullopt;
    }
    std::optional<Expectation> Best;
    std::size_t Fewest = 0;
    for (const std::size_t Count : CountsOf(Image, Info)) {
        std::vector<Bytes> Chips = SplitOf(Image, Info, Count);
        for (std::size_t Lane = 0; Lane < Chips.size(); ++Lane) {
            const std::size_t Differing = DifferingBytes(Chips[Lane], Read);
            if (Chips[Lane].size() != Read.size() || (Best && Differing >= Fewest)) {
                continue;
            }
            Fewest = Differing;
            const ImageOffsetOf Offsets = OffsetsIn(Image, Count);
            Best = Expectation{
                {Chips[Lane]},
                ReadBackKind::Chips,
                [Offsets, Lane](std::size_t, std::int64_t Offset) { return Offsets(Lane, Offset); },
                {"chip " + ChipName(Lane, Count)},
                Count};
        }
    }
    return Best;
}

Expectation ExpectedOf(View Image, const ImageInfo& Info, const std::vector<View>& Read) {
    const std::size_t Count = Read.size();
    if (Count > 1) {
        std::vector<std::string> Labels;
        for (std::size_t Lane = 0; Lane < Count; ++Lane) {
            Labels.push_back("chip " + ChipName(Lane, Count));
        }
        return {ChipsOf(Image, Info, Count, Read[0].size()), ReadBackKind::Chips,
                OffsetsIn(Image, Count), Labels};
    }
    if (std::optional<Expectation> One = AsOneChip(Image, Info, Read[0])) {
        return std::move(*One);
    }
    return {
        {InMachineOrder(Image)}, ReadBackKind::WholeImage, OffsetsIn(Image, 1), {"the read-back"}};
}

// A sum of the image itself that is wrong.
struct WrongSum {
    std::string Name;  // "lane sum of chip HI", "sum over the whole image"
    ChipSum Sum;
};

std::vector<WrongSum> WrongSumsOf(const ImageInfo& Info) {
    std::vector<WrongSum> Wrong;
    if (Info.Status != Verdict::Wrong) {
        return Wrong;
    }
    for (const ChipSum& Sum : Info.Sums) {
        if (Sum.Ok()) {
            continue;
        }
        std::string Name = Info.Layout == SumLayout::Half ? "sum over its first 256 KB"
                                                          : "sum over the whole image";
        if (!Sum.Chip.empty()) {
            // "HI", or "HI copy" and "HI second" for the sums of what follows a 256 KB image.
            const std::size_t Blank = Sum.Chip.find(' ');
            const std::string Of = Blank == std::string::npos   ? ""
                                   : Sum.Chip.ends_with("copy") ? " in its second copy"
                                                                : " of its second image";
            Name = "lane sum of chip " + Sum.Chip.substr(0, Blank) + Of;
        }
        Wrong.push_back({Name, Sum});
    }
    return Wrong;
}

std::string Capitalized(std::string Text) {
    Text[0] = static_cast<char>(Text[0] - 'a' + 'A');
    return Text;
}

std::string DifferenceText(const ByteDifference& Byte) {
    return Format("at 0x%05llX (image 0x%05llX): expected %02X, read %02X",
                  static_cast<unsigned long long>(Byte.Offset),
                  static_cast<unsigned long long>(Byte.ImageOffset), unsigned{Byte.Expected},
                  unsigned{Byte.Read});
}

// "1 byte differs", "3 of the 65,536 bytes compared differ", "no byte to compare".
std::string CountText(const ChipVerdict& Verdict) {
    if (Verdict.SizeFits) {
        return WithThousands(Verdict.Differing) +
               (Verdict.Differing == 1 ? " byte differs" : " bytes differ");
    }
    if (Verdict.Compared == 0) {
        return "no byte to compare";
    }
    return WithThousands(Verdict.Differing) + " of the " + WithThousands(Verdict.Compared) +
           " bytes compared " + (Verdict.Differing == 1 ? "differs" : "differ");
}

// "1 byte", "2 bytes", "3 of the 65,536 bytes compared".
std::string DifferingText(const ChipVerdict& Verdict) {
    std::string Text = WithThousands(Verdict.Differing);
    if (!Verdict.SizeFits) {
        return Text + " of the " + WithThousands(Verdict.Compared) + " bytes compared";
    }
    return Text + (Verdict.Differing == 1 ? " byte" : " bytes");
}

void LogVerdictText(const ChipVerdict& Verdict, const std::string& Label, const std::string& File,
                    LogSink& Log) {
    const std::string Subject = Capitalized(Label) + ", " + File + ": ";
    if (!Verdict.Burnt.empty()) {
        Log.LogMessage(Subject + Verdict.Burnt + ".");
    }
    if (Verdict.Identical()) {
        Log.LogMessage(Subject + "identical.");
        return;
    }
    std::string Line = Subject + CountText(Verdict);
    const std::size_t Shown = std::min<std::size_t>(Verdict.First.size(), 3);
    for (std::size_t I = 0; I < Shown; ++I) {
        Line += (I == 0 ? "; the first " : "; ") + DifferenceText(Verdict.First[I]);
    }
    Log.LogMessage(Line + ".");
    if (Verdict.Found) {
        const std::string& Detail = Verdict.Found->Detail;
        Log.LogMessage("Diagnosis of " + Label + ": " + Detail +
                       (Detail.ends_with('?') ? "" : "."));
    }
}

std::string NullOr(const std::string& Text) {
    return Text.empty() ? std::string("null") : JsonString(Text);
}

// Appended piece by piece: a literal before a string made on the spot draws a false
// -Wrestrict from MinGW's GCC 12.
std::string VerdictJson(const ChipVerdict& Verdict, const std::string& Lane,
                        const std::string& File, bool ImageSumsOk) {
    std::string Json = "{\"file\":";
    Json += JsonString(File);
    Json += ",\"lane\":";
    Json += JsonString(Lane);
    Json += Format(
        ",\"size\":%lld,\"compared\":%lld,\"identical\":%s,\"differing\":%lld,"
        "\"first\":[",
        static_cast<long long>(Verdict.Size), static_cast<long long>(Verdict.Compared),
        Verdict.Identical() ? "true" : "false", static_cast<long long>(Verdict.Differing));
    for (std::size_t K = 0; K < Verdict.First.size(); ++K) {
        const ByteDifference& Byte = Verdict.First[K];
        Json += K == 0 ? "" : ",";
        Json += Format(
            "{\"offset\":%lld,\"image_offset\":%lld,\"expected\":\"%02X\","
            "\"read\":\"%02X\"}",
            static_cast<long long>(Byte.Offset), static_cast<long long>(Byte.ImageOffset),
            unsigned{Byte.Expected}, unsigned{Byte.Read});
    }
    Json += "],\"copies\":[";
    for (std::size_t K = 0; K < Verdict.Copies.size(); ++K) {
        const ReadCopyDifference& Copy = Verdict.Copies[K];
        Json += K == 0 ? "" : ",";
        Json += Format("{\"copy\":%d,\"differing\":%lld,\"first\":[", static_cast<int>(Copy.Copy),
                       static_cast<long long>(Copy.Differing));
        for (std::size_t F = 0; F < Copy.First.size(); ++F) {
            Json += Format("%s%lld", F == 0 ? "" : ",", static_cast<long long>(Copy.First[F]));
        }
        Json += "]}";
    }
    Json += "],\"burnt\":";
    Json += NullOr(Verdict.Burnt);
    Json += ",\"image_sums_ok\":";
    Json += ImageSumsOk ? "true" : "false";
    Json += ",\"diagnosis\":";
    if (!Verdict.Found) {
        return Json + "null}";
    }
    Json += "{\"kind\":";
    Json += JsonString(DiagnosisKindName(Verdict.Found->Kind));
    Json += ",\"line\":";
    Json += NullOr(Verdict.Found->Line);
    Json += ",\"detail\":";
    Json += JsonString(Verdict.Found->Detail);
    return Json + "}}";
}

// The published release that the image is, and the one that the chips read back make.
void LogReleases(View Image, const std::vector<View>& Chips, LogSink& Log) {
    if (const PublishedPart* Row =
            FindPublishedImage(Image, IsSwappedFile(Image), PublishedReleases())) {
        Log.LogMessage("The image is the published " + ReleaseName(*Row) + ".");
    }
    if (Chips.size() > 1) {
        return;
    }
    if (const PublishedPart* Row = FindPublished(Chips[0], PublishedReleases())) {
        Log.LogMessage("The read-back is the published " + ReleaseName(*Row) + ".");
    }
}

// One chip given where the image needs OneChipOf: it never verifies the image, and when it is
// that chip byte for byte, that is its diagnosis.
void MarkOneChip(ChipVerdict& Verdict, const std::string& Label, std::size_t OneChipOf) {
    Verdict.SizeFits = false;
    if (!Verdict.Found) {
        const std::string Brief =
            Format("a single chip where the image needs %d", static_cast<int>(OneChipOf));
        const std::string Evidence =
            Verdict.Differing == 0 ? "the read-back is " + Label + " of the image, byte for byte"
                                   : "the read-back is closest to " + Label + " of the image";
        Verdict.Found = Diagnosis{DiagnosisKind::OneChip, "", Brief + ": " + Evidence,
                                  Brief + " (" + Label + ")"};
    }
}

std::string BriefOf(const std::vector<WrongSum>& Sums, const std::vector<ChipVerdict>& Verdicts,
                    const std::vector<std::string>& Labels,
                    const std::vector<std::string>& ChipNames) {
    std::vector<std::string> Parts;
    for (const WrongSum& Sum : Sums) {
        Parts.push_back("the image's own " + Sum.Name + " is wrong");
    }
    for (const ChipVerdict& Verdict : Verdicts) {
        if (!Verdict.Identical()) {
            Parts.push_back(Labels[Verdict.Lane] + " (" + ChipNames[Verdict.Lane] + ") differs: " +
                            (Verdict.Found ? Verdict.Found->Brief : DifferingText(Verdict)));
        }
    }
    // An identical chip followed by fill is identical only where the log says: "identical,
    // chip HI (hi.bin) where the socket holds A17 low", or beside a chip that differs "chip
    // HI (hi.bin) identical where ...".
    const bool Differ = !Parts.empty();
    std::string Cautions;
    for (const ChipVerdict& Verdict : Verdicts) {
        if (Verdict.Identical() && !Verdict.Caution.empty()) {
            const std::string Chip = Labels[Verdict.Lane] + " (" + ChipNames[Verdict.Lane] + ")";
            if (Differ) {
                Parts.push_back(Chip + " identical " + Verdict.Caution);
            } else {
                Cautions += ", " + Chip + " " + Verdict.Caution;
            }
        }
    }
    if (!Cautions.empty()) {
        return "identical" + Cautions;
    }
    std::string Brief;
    for (const std::string& Part : Parts) {
        Brief += (Brief.empty() ? "" : "; ") + Part;
    }
    return Brief.empty() ? "identical" : Brief;
}

std::string SummaryLine(std::size_t Differ, std::size_t Count, bool SumsWrong,
                        std::size_t OneChipOf) {
    if (OneChipOf != 0) {
        return Format(
            "The read-back is a single chip, where the image needs %d: it does not "
            "verify the image.",
            static_cast<int>(OneChipOf));
    }
    const std::string Whose = SumsWrong ? ", whose own sum is wrong." : ".";
    if (Count == 1) {
        return Differ == 0 ? "The read-back is identical to the image" + Whose
                           : "The read-back differs from the image.";
    }
    return Differ == 0 ? "Every chip is identical to the image" + Whose
                       : Format("%d of %d chips differ from the image.", static_cast<int>(Differ),
                                static_cast<int>(Count));
}

}  // namespace

VerifyReport VerifyReadBack(std::span<const std::uint8_t> Image, const std::string& ImageName,
                            const std::vector<std::span<const std::uint8_t>>& Chips,
                            const std::vector<std::string>& ChipNames, bool Json, LogSink& Log) {
    // What the image holds, decided once: its chips and its own sums come from it.
    const ImageInfo Info = DescribeImage(ImageName, Image);
    Expectation Want = ExpectedOf(Image, Info, Chips);
    std::vector<ChipVerdict> Found = VerifyChips(Want.Chips, Chips, Want.Offsets, Want.Kind);
    if (Want.OneChipOf != 0) {
        MarkOneChip(Found[0], Want.Labels[0], Want.OneChipOf);
    }
    const std::vector<WrongSum> Sums = WrongSumsOf(Info);
    std::vector<std::string> SumLines;
    for (const WrongSum& Sum : Sums) {
        SumLines.push_back(
            Format("The image's own %s is wrong (stored %04X, calculated %04X): "
                   "chips burnt from it carry that wrong sum.",
                   Sum.Name.c_str(), unsigned{Sum.Sum.Stored}, unsigned{Sum.Sum.Calculated}));
    }
    if (!Json) {
        Log.LogMessage("");
        Log.LogMessage(Format("Verifying %d ", static_cast<int>(Chips.size())) +
                       (Chips.size() == 1 ? "read-back" : "chips") + " against " + ImageName + ".");
        LogReleases(Image, Chips, Log);
        for (const std::string& Line : SumLines) {
            Log.LogMessage(Line);
        }
        if (Want.OneChipOf != 0) {
            Log.LogMessage(
                Format("The read-back has the size of one of the image's %d chips: it "
                       "is compared with %s, the one it is closest to.",
                       static_cast<int>(Want.OneChipOf), Want.Labels[0].c_str()));
        }
    }
    std::size_t Differ = 0;
    for (const ChipVerdict& Verdict : Found) {
        const std::string& File = ChipNames[Verdict.Lane];
        const std::string& Label = Want.Labels[Verdict.Lane];
        if (Json) {
            const std::string Lane = Want.Kind == ReadBackKind::WholeImage
                                         ? std::string("image")
                                         : Label.substr(Label.find(' ') + 1);
            Log.LogMessage(VerdictJson(Verdict, Lane, File, Sums.empty()));
        } else {
            LogVerdictText(Verdict, Label, File, Log);
        }
        Differ += Verdict.Identical() ? 0u : 1u;
    }
    if (!Json) {
        Log.LogMessage(SummaryLine(Differ, Found.size(), !Sums.empty(), Want.OneChipOf));
    }
    VerifyReport Report{Differ != 0    ? CheckOutcome::ChipsDiffer
                        : Sums.empty() ? CheckOutcome::SumsCorrect
                                       : CheckOutcome::SumsWrong,
                        std::move(Found), Want.Labels, std::move(SumLines), ""};
    Report.Brief = BriefOf(Sums, Report.Verdicts, Report.Labels, ChipNames);
    return Report;
}

std::string VerifyRefusalJson(const std::string& File, const std::string& Error) {
    std::string Json = "{\"file\":";
    Json += JsonString(File);
    Json += ",\"error\":";
    Json += JsonString(Error);
    return Json + "}";
}

}  // namespace quorvex
