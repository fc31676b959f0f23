/*
 * Compares the read-backs of chips with the chips an image should make and reports each verdict.
 * VerifyReadBack builds the expected chips, lets VerifyChips compare them lane by lane with
 * OffsetsIn mapping each chip offset back to the image file, then logs text lines (a header, any
 * published-release match, one line per chip and a summary) or one JSON object per chip. It
 * returns SumsCorrect only when no chip differs.
 */
#include "engine/verify_report.h"

#include <algorithm>
#include <cstdint>

#include "engine/chip_split.h"
#include "engine/chip_verify.h"
#include "engine/chips.h"
#include "engine/format.h"
#include "engine/image_sizes.h"
#include "engine/json_text.h"
#include "engine/os_header.h"
#include "engine/published_releases.h"

namespace quorvex {

// A count of 1 means a single read-back of the whole image, so no chip name applies.
std::string ChipLabelOf(std::size_t Lane, std::size_t Count) {
    return Count == 1 ? std::string("the read-back") : "chip " + ChipName(Lane, Count);
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// What the chips should hold: what --split writes, or for one read-back the whole image in the
// machine's byte order.
bool IsSwappedFile(View Image) {
    // A file whose start cannot be classified is treated as being in normal byte order.
    return StartsSwapped(Image).value_or(false);
}

std::vector<Bytes> ExpectedChips(View Image, std::size_t Count) {
    // One read-back is compared with the whole image; the pairs are swapped in a copy, so Image
    // itself keeps its bytes.
    if (Count == 1) {
        Bytes Machine(Image.begin(), Image.end());
        if (IsSwappedFile(Image)) {
            SwapBytePairs(Machine);
        }
        return {Machine};
    }
    // Only the split's contents are kept; they come in lane order, so expected chip k pairs with
    // read-back k.
    return SplitIntoChipFiles(Image, "", Count).Contents;
}

// Where byte Offset of chip Lane of Count stands in the image file.
ImageOffsetOf OffsetsIn(View Image, std::size_t Count) {
    // XOR with 1 exchanges the two bytes of each pair, turning a machine offset into a
    // byte-swapped file's offset: machine 0x100 becomes file 0x101.
    const std::int64_t Exchange = IsSwappedFile(Image) ? 1 : 0;
    return [Count, Exchange](std::size_t Lane, std::int64_t Offset) -> std::int64_t {
        const auto K = static_cast<std::int64_t>(Lane);
        std::int64_t Machine = Offset;
        if (Count == SixChipCount) {
            // Six chips: each pair of chips shares a block of SixChipPairSize machine bytes,
            // alternating byte by byte; chip 3 at offset 5 lands at SixChipPairSize + 10 + 1.
            Machine = K / 2 * SixChipPairSize + Offset * 2 + K % 2;
        } else if (Count > 1) {
            // Two or four chips interleave byte by byte: chip 1 of 4 at offset 5 stands at 5 * 4 +
            // 1 = 21. One read-back keeps Offset as it is.
            Machine = Offset * static_cast<std::int64_t>(Count) + K;
        }
        return Machine ^ Exchange;
    };
}

std::string Capitalized(std::string Text) {
    // Shifts a lowercase first letter to uppercase; every label from ChipLabelOf begins with
    // "chip" or "the".
    Text[0] = static_cast<char>(Text[0] - 'a' + 'A');
    return Text;
}

std::string DifferenceText(const ByteDifference& Byte) {
    // Offsets are padded to five hex digits, e.g. 0x7FFFE, and bytes to two.
    return Format("at 0x%05llX (image 0x%05llX): expected %02X, read %02X",
                  static_cast<unsigned long long>(Byte.Offset),
                  static_cast<unsigned long long>(Byte.ImageOffset), unsigned{Byte.Expected},
                  unsigned{Byte.Read});
}

void LogVerdictText(const ChipVerdict& Verdict, std::size_t Count, const std::string& File,
                    LogSink& Log) {
    const std::string Label = ChipLabelOf(Verdict.Lane, Count);
    if (Verdict.Identical()) {
        Log.LogMessage(Capitalized(Label) + ", " + File + ": identical.");
        return;
    }
    std::string Line = Capitalized(Label) + ", " + File + ": " + WithThousands(Verdict.Differing) +
                       (Verdict.Differing == 1 ? " byte differs" : " bytes differ");
    // The text line names at most three differences; the JSON object lists all of First.
    const std::size_t Shown = std::min<std::size_t>(Verdict.First.size(), 3);
    for (std::size_t I = 0; I < Shown; ++I) {
        Line += (I == 0 ? "; the first " : "; ") + DifferenceText(Verdict.First[I]);
    }
    Log.LogMessage(Line + ".");
    if (Verdict.Found) {
        Log.LogMessage("Diagnosis of " + Label + ": " + Verdict.Found->Detail + ".");
    }
}

// Appended piece by piece: a literal before a string made on the spot draws a false
// -Wrestrict from MinGW's GCC 12.
std::string VerdictJson(const ChipVerdict& Verdict, std::size_t Count, const std::string& File) {
    std::string Json = "{\"file\":";
    Json += JsonString(File);
    Json += ",\"lane\":";
    // One read-back is named "image" as its lane, since it holds no single chip.
    Json += JsonString(Count == 1 ? "image" : ChipName(Verdict.Lane, Count));
    Json += Format(",\"size\":%lld,\"identical\":%s,\"differing\":%lld,\"first\":[",
                   static_cast<long long>(Verdict.Size), Verdict.Identical() ? "true" : "false",
                   static_cast<long long>(Verdict.Differing));
    for (std::size_t K = 0; K < Verdict.First.size(); ++K) {
        const ByteDifference& Byte = Verdict.First[K];
        Json += K == 0 ? "" : ",";
        Json += Format(
            "{\"offset\":%lld,\"image_offset\":%lld,\"expected\":\"%02X\","
            "\"read\":\"%02X\"}",
            static_cast<long long>(Byte.Offset), static_cast<long long>(Byte.ImageOffset),
            unsigned{Byte.Expected}, unsigned{Byte.Read});
    }
    Json += "],\"diagnosis\":";
    if (!Verdict.Found) {
        return Json + "null}";
    }
    Json += "{\"kind\":";
    Json += JsonString(DiagnosisKindName(Verdict.Found->Kind));
    Json += ",\"line\":";
    // An empty diagnosis line becomes JSON null rather than an empty string.
    Json += Verdict.Found->Line.empty() ? std::string("null") : JsonString(Verdict.Found->Line);
    Json += ",\"detail\":";
    Json += JsonString(Verdict.Found->Detail);
    return Json + "}}";
}

// The published release that the image is, and the one that the chips read back make.
void LogReleases(View Image, const std::vector<View>& Chips, LogSink& Log) {
    // The image is matched in its file's own byte order; the read-back is matched only when there
    // is one, since a single chip is no whole image.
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

}  // namespace

CheckOutcome VerifyReadBack(std::span<const std::uint8_t> Image, const std::string& ImageName,
                            const std::vector<std::span<const std::uint8_t>>& Chips,
                            const std::vector<std::string>& ChipNames, bool Json, LogSink& Log,
                            std::vector<ChipVerdict>* Verdicts) {
    // Expected holds one entry per read-back, in the same lane order as Chips.
    const std::vector<Bytes> Expected = ExpectedChips(Image, Chips.size());
    std::vector<ChipVerdict> Found = VerifyChips(Expected, Chips, OffsetsIn(Image, Chips.size()));
    if (!Json) {
        Log.LogMessage("");
        Log.LogMessage(Format("Verifying %d ", static_cast<int>(Chips.size())) +
                       (Chips.size() == 1 ? "read-back" : "chips") + " against " + ImageName + ".");
        // In JSON mode the header and release lines are left out, so the log holds only the
        // per-chip objects.
        LogReleases(Image, Chips, Log);
    }
    std::size_t Differ = 0;
    for (const ChipVerdict& Verdict : Found) {
        // ChipNames is indexed by lane, so it must hold a name for every lane that a verdict
        // reports.
        const std::string& File = ChipNames[Verdict.Lane];
        if (Json) {
            Log.LogMessage(VerdictJson(Verdict, Chips.size(), File));
        } else {
            LogVerdictText(Verdict, Chips.size(), File, Log);
        }
        // Counts chips that differ, not bytes; the summary and the outcome both rest on it.
        Differ += Verdict.Identical() ? 0u : 1u;
    }
    if (!Json) {
        // The summary's wording depends on whether a single read-back or several chips were
        // compared.
        const bool One = Found.size() == 1;
        Log.LogMessage(Differ == 0 ? (One ? "The read-back is identical to the image."
                                          : "Every chip is identical to the image.")
                       : One       ? "The read-back differs from the image."
                                   : Format("%d of %d chips differ from the image.",
                                            static_cast<int>(Differ), static_cast<int>(Found.size())));
    }
    // The verdicts are moved out only after the logging, which no longer reads them.
    if (Verdicts != nullptr) {
        *Verdicts = std::move(Found);
    }
    return Differ == 0 ? CheckOutcome::SumsCorrect : CheckOutcome::SumsWrong;
}

}  // namespace quorvex
