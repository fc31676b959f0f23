/*
 * Compares two files byte by byte and, when they look like images, by what they mean. DiffImages
 * fills one ImageDiff: FindRuns first records every differing run, and then the OS headers decide
 * which path is taken. Two headerless files are treated as read-backs and only checked for
 * single-bit changes, while images have their header texts, stored sums and split chip files
 * compared. ImageDiffLines, ImageDiffBrief and ImageDiffJson only read that ImageDiff, so each
 * presents the same result as log lines, as one line or as a JSON object.
 */
#include "engine/report/image_diff.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "engine/base/format.h"
#include "engine/base/json_text.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chips.h"
#include "engine/image/os_header.h"
#include "engine/report/image_info.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// The runs of bytes that differ, a file's bytes past the other's end among them. Whole blocks
// that are the same are passed over by memcmp, which the library does a vector at a time.
void FindRuns(View Old, View New, ImageDiff& Diff) {
    // Only the bytes that both files have are compared in the loop; the rest of the longer file
    // becomes one run, added after it.
    const std::size_t Common = std::min(Old.size(), New.size());
    constexpr std::size_t Block = 256;
    std::size_t I = 0;
    while (I < Common) {
        const std::size_t Length = std::min(Block, Common - I);
        // A block that compares equal is skipped whole; only a block with a difference is walked
        // byte by byte below.
        if (std::memcmp(Old.data() + I, New.data() + I, Length) == 0) {
            I += Length;
            continue;
        }
        for (const std::size_t End = I + Length; I < End; ++I) {
            if (Old[I] == New[I]) {
                continue;
            }
            const auto Offset = static_cast<std::int64_t>(I);
            // A byte right after the last run's end extends that run, even across a block
            // boundary: with bytes 255 and 256 differing, the run at 255 gets length 2 rather than
            // a second run starting at 256.
            if (!Diff.Runs.empty() && Diff.Runs.back().Offset + Diff.Runs.back().Length == Offset) {
                ++Diff.Runs.back().Length;
            } else {
                Diff.Runs.push_back({Offset, 1});
            }
            ++Diff.Differing;
        }
    }
    // The tail of the longer file counts as differing. With 10 and 12 bytes where bytes 8 and 9
    // differ, the run {8, 2} ends at 10, the common length, so the tail joins it as {8, 4} and
    // Differing becomes 4.
    const std::size_t Longer = std::max(Old.size(), New.size());
    if (Longer > Common) {
        const auto Offset = static_cast<std::int64_t>(Common);
        const auto Length = static_cast<std::int64_t>(Longer - Common);
        if (!Diff.Runs.empty() && Diff.Runs.back().Offset + Diff.Runs.back().Length == Offset) {
            Diff.Runs.back().Length += Length;
        } else {
            Diff.Runs.push_back({Offset, Length});
        }
        Diff.Differing += Length;
    }
}

std::string DateOf(std::uint32_t Date) {
    // A date that DateText can't render is shown as its raw value in eight hex digits, so two such
    // dates still compare by value.
    const std::optional<std::string> Text = DateText(Date);
    return Text ? *Text : Format("%08X", Date);
}

std::string CountryOfConf(std::uint16_t Conf) {
    // An unknown country is shown by its number; a known one by its code, or by its name when its
    // code is empty.
    const Country* Place = FindCountry(CountryOf(Conf));
    if (Place == nullptr) {
        return std::to_string(CountryOf(Conf));
    }
    return *Place->Code == '\0' ? std::string(Place->Name) : std::string(Place->Code);
}

void CompareHeaders(const OsHeader& Old, const OsHeader& New, ImageDiff& Diff) {
    // Each field is compared as text, so two raw values that read the same are not reported;
    // Diff.Header gets the differing fields in the order called.
    const auto Field = [&Diff](const char* Name, std::string A, std::string B) {
        if (A != B) {
            Diff.Header.push_back({Name, std::move(A), std::move(B)});
        }
    };
    Field("version", VersionText(Old.Version), VersionText(New.Version));
    Field("date", DateOf(Old.Date), DateOf(New.Date));
    Field("country", CountryOfConf(Old.Conf), CountryOfConf(New.Conf));
    Field("video", VideoName(IsPal(Old.Conf)), VideoName(IsPal(New.Conf)));
}

void CompareSums(const ImageInfo& Old, const ImageInfo& New, ImageDiff& Diff) {
    // Sums are paired by position, so lists of different lengths give no sum changes at all.
    if (Old.Sums.size() != New.Sums.size()) {
        return;
    }
    for (std::size_t K = 0; K < Old.Sums.size(); ++K) {
        const ChipSum& A = Old.Sums[K];
        const ChipSum& B = New.Sums[K];
        // Only the stored sums are compared, and only where both entries name the same chip; the
        // chip name becomes the SumChange's Lane, empty for a sum over a region.
        if (A.Chip == B.Chip && A.Stored != B.Stored) {
            Diff.Sums.push_back({A.Chip, A.Stored, B.Stored});
        }
    }
}

// The chip files that a split of Image writes, or nothing when it makes none of that count.
std::optional<ChipFiles> ChipsOf(View Image, const ImageInfo& Info, std::size_t Count) {
    // With a decision from DescribeImage the split follows it; without one the split decides from
    // the bytes alone. Any exception in the split yields nothing, which leaves CompareChips with
    // no chips.
    try {
        return Info.Decision ? SplitIntoChipFiles(Image, *Info.Decision, "", Count)
                             : SplitIntoChipFiles(Image, "", Count);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CompareChips(View Old, const ImageInfo& OldInfo, View New, const ImageInfo& NewInfo,
                  std::size_t ChosenLanes, ImageDiff& Diff) {
    // The old image's split fixes the chip count: the new image is split into as many chips as the
    // old one gave, and if either split fails or the counts still differ, Diff.Chips stays empty.
    const std::optional<ChipFiles> A = ChipsOf(Old, OldInfo, ChosenLanes);
    if (!A) {
        return;
    }
    const std::optional<ChipFiles> B = ChipsOf(New, NewInfo, A->Contents.size());
    if (!B || B->Contents.size() != A->Contents.size()) {
        return;
    }
    const std::size_t Count = A->Contents.size();
    for (std::size_t K = 0; K < Count; ++K) {
        const Bytes& X = A->Contents[K];
        const Bytes& Y = B->Contents[K];
        std::int64_t Differing = 0;
        // Chip files are compared at the same offsets, and bytes one file has past the other's end
        // are added, so chips of 100 and 104 bytes that differ in 2 shared bytes count 6.
        for (std::size_t I = 0; I < std::min(X.size(), Y.size()); ++I) {
            Differing += X[I] != Y[I] ? 1 : 0;
        }
        Differing +=
            static_cast<std::int64_t>(std::max(X.size(), Y.size()) - std::min(X.size(), Y.size()));
        Diff.Chips.push_back({ChipName(K, Count), Differing});
    }
}

// Of two read-backs whose differing bytes each differ in one bit, those bits.
void FindBits(View Old, View New, ImageDiff& Diff) {
    // Bits are looked for only in files of one size with between 1 and MostBitsTold differing
    // bytes; otherwise Bits stays empty.
    if (Old.size() != New.size() || Diff.Differing == 0 ||
        Diff.Differing > static_cast<std::int64_t>(MostBitsTold)) {
        return;
    }
    std::vector<BitChange> Bits;
    for (const DiffRun& Run : Diff.Runs) {
        // Equal sizes mean every run lies within both files, so each offset indexes both views.
        for (std::int64_t O = Run.Offset; O < Run.Offset + Run.Length; ++O) {
            const auto I = static_cast<std::size_t>(O);
            const auto Changed = static_cast<std::uint8_t>(Old[I] ^ New[I]);
            // A byte that differs in more than one bit discards them all: returning here leaves
            // Diff.Bits empty, not a partial list.
            if (std::popcount(Changed) != 1) {
                return;
            }
            // Old 0x5A against new 0x52 gives 0x08: one bit, bit 3, which reads 1 in the old byte.
            const int Bit = std::countr_zero(Changed);
            Bits.push_back({O, Bit, (Old[I] >> Bit & 1) != 0});
        }
    }
    Diff.Bits = std::move(Bits);
}

// "1 byte", "3 bytes".
std::string BytesText(std::int64_t Count) {
    return WithThousands(Count) + (Count == 1 ? " byte" : " bytes");
}

std::string RunText(const DiffRun& Run) {
    if (Run.Length == 1) {
        // One byte is shown by its offset, a longer run by its first and last offsets, so {0x100,
        // 3} reads "0x00100 to 0x00102: 3 bytes".
        return Format("at 0x%05llX: 1 byte", static_cast<unsigned long long>(Run.Offset));
    }
    return Format("0x%05llX to 0x%05llX: ", static_cast<unsigned long long>(Run.Offset),
                  static_cast<unsigned long long>(Run.Offset + Run.Length - 1)) +
           BytesText(Run.Length);
}

// "chip HI", "chips 0 and 2", "chips hi0, lo0 and hi1".
std::string ChipsText(const std::vector<std::string>& Names) {
    std::string Text = Names.size() == 1 ? "chip " : "chips ";
    for (std::size_t K = 0; K < Names.size(); ++K) {
        // Each name after the first is preceded by ", ", except the last, which takes " and ".
        Text += (K == 0 ? "" : K + 1 == Names.size() ? " and " : ", ") + Names[K];
    }
    return Text;
}

// "burn chip HI again; chip LO is unchanged".
std::string BurnAgainText(const std::vector<ChipChange>& Chips) {
    std::vector<std::string> Changed, Unchanged;
    for (const ChipChange& Chip : Chips) {
        (Chip.Bytes != 0 ? Changed : Unchanged).push_back(Chip.Chip);
    }
    if (Changed.empty()) {
        return "no chip differs";
    }
    if (Unchanged.empty()) {
        return Changed.size() == 1 ? "burn chip " + Changed[0] + " again" : "burn every chip again";
    }
    return "burn " + ChipsText(Changed) + " again; " + ChipsText(Unchanged) +
           (Unchanged.size() == 1 ? " is" : " are") + " unchanged";
}

// "bit 3 at 0x1234 reads 1 in one and 0 in the other: a weak cell or a loose contact".
std::string BitText(const BitChange& Bit) {
    return Format(
        "bit %d at 0x%04llX reads %d in one and %d in the other: a weak cell or a loose "
        "contact",
        Bit.Bit, static_cast<unsigned long long>(Bit.Offset), Bit.Old ? 1 : 0, Bit.Old ? 0 : 1);
}

std::string SumName(const SumChange& Sum) {
    // An empty lane means a sum over a region, named just "Sum".
    return Sum.Lane.empty() ? std::string("Sum") : "Sum of chip " + Sum.Lane;
}

std::string Capitalized(std::string Text) {
    // Only an ASCII lowercase first letter is raised; any other text is returned as it is.
    if (!Text.empty() && Text[0] >= 'a' && Text[0] <= 'z') {
        Text[0] = static_cast<char>(Text[0] - 'a' + 'A');
    }
    return Text;
}

}  // namespace

ImageDiff DiffImages(std::span<const std::uint8_t> Old, std::span<const std::uint8_t> New,
                     std::size_t ChosenLanes) {
    ImageDiff Diff;
    // Sizes and runs are found for any two files, before anything tells whether they are images.
    Diff.OldSize = static_cast<std::int64_t>(Old.size());
    Diff.NewSize = static_cast<std::int64_t>(New.size());
    FindRuns(Old, New, Diff);
    const std::optional<OsHeader> OldHeader = ReadOsHeader(Old);
    const std::optional<OsHeader> NewHeader = ReadOsHeader(New);
    // When neither file has a readable OS header they are taken as two read-backs of one chip:
    // only single-bit changes are looked for, and headers, sums and chips stay empty.
    Diff.ReadBacks = !OldHeader && !NewHeader;
    if (Diff.ReadBacks) {
        FindBits(Old, New, Diff);
        return Diff;
    }
    // With only one header found, no header fields are compared, but sums and chips still are.
    if (OldHeader && NewHeader) {
        CompareHeaders(*OldHeader, *NewHeader, Diff);
    }
    // Both images are described without a name, only for their sums and for the split decision
    // that CompareChips reuses.
    const ImageInfo OldInfo = DescribeImage("", Old);
    const ImageInfo NewInfo = DescribeImage("", New);
    CompareSums(OldInfo, NewInfo, Diff);
    CompareChips(Old, OldInfo, New, NewInfo, ChosenLanes, Diff);
    return Diff;
}

std::vector<std::string> ImageDiffLines(const ImageDiff& Diff, const std::string& OldName,
                                        const std::string& NewName) {
    // The first line is empty, setting the comparison apart from what the log held before it.
    std::vector<std::string> Lines{"", "Comparing " + OldName + " with " + NewName + "."};
    if (Diff.OldSize != Diff.NewSize) {
        Lines.push_back(Format("Size: %lld bytes in ", static_cast<long long>(Diff.OldSize)) +
                        OldName + Format(", %lld in ", static_cast<long long>(Diff.NewSize)) +
                        NewName + ".");
    }
    // Same means no runs, and files of different sizes always have a run for the longer one's
    // tail, so the size line never precedes "The files are the same."
    if (Diff.Same()) {
        Lines.push_back("The files are the same.");
        return Lines;
    }
    Lines.push_back(
        BytesText(Diff.Differing) + (Diff.Differing == 1 ? " differs" : " differ") +
        Format(", in %s %s:", WithThousands(static_cast<std::int64_t>(Diff.Runs.size())).c_str(),
               Diff.Runs.size() == 1 ? "run" : "runs"));
    // At most 16 runs are listed; the rest are only counted, and the JSON form lists them all.
    constexpr std::size_t RunsShown = 16;
    for (std::size_t K = 0; K < std::min(RunsShown, Diff.Runs.size()); ++K) {
        Lines.push_back("  " + RunText(Diff.Runs[K]));
    }
    if (Diff.Runs.size() > RunsShown) {
        Lines.push_back(
            Format("  and %s more runs (--json gives every one)",
                   WithThousands(static_cast<std::int64_t>(Diff.Runs.size() - RunsShown)).c_str()));
    }
    for (const FieldChange& Field : Diff.Header) {
        Lines.push_back(Capitalized(Field.Field) + ": " + Field.Old + " in " + OldName + ", " +
                        Field.New + " in " + NewName + ".");
    }
    for (const SumChange& Sum : Diff.Sums) {
        Lines.push_back(SumName(Sum) + Format(": %04X in ", unsigned{Sum.Old}) + OldName +
                        Format(", %04X in ", unsigned{Sum.New}) + NewName + ".");
    }
    for (const ChipChange& Chip : Diff.Chips) {
        Lines.push_back("Chip " + Chip.Chip + ": " +
                        (Chip.Bytes == 0 ? std::string("unchanged.")
                                         : BytesText(Chip.Bytes) +
                                               (Chip.Bytes == 1 ? " differs." : " differ.")));
    }
    // The burn summary follows the per-chip lines only when the split gave chips.
    if (!Diff.Chips.empty()) {
        Lines.push_back("Chips: " + BurnAgainText(Diff.Chips) + ".");
    }
    // Bits is filled only for read-backs, which have no header, sum or chip lines, so these lines
    // come straight after the runs.
    if (!Diff.Bits.empty()) {
        Lines.push_back("Two read-backs of one chip, each byte that differs one bit off (" +
                        OldName + " the one):");
        for (const BitChange& Bit : Diff.Bits) {
            Lines.push_back("  " + BitText(Bit) + ".");
        }
    }
    return Lines;
}

std::string ImageDiffBrief(const ImageDiff& Diff) {
    if (Diff.Same()) {
        return "same";
    }
    std::string Brief =
        "differs: " + BytesText(Diff.Differing) +
        Format(" in %s %s", WithThousands(static_cast<std::int64_t>(Diff.Runs.size())).c_str(),
               Diff.Runs.size() == 1 ? "run" : "runs");
    if (!Diff.Chips.empty()) {
        Brief += "; " + BurnAgainText(Diff.Chips);
    }
    if (!Diff.Bits.empty()) {
        // Only the first bit is spelt out and the rest are counted, so three bits give the first
        // one's text and ", and 2 more bits".
        Brief += "; " + BitText(Diff.Bits.front());
        if (Diff.Bits.size() > 1) {
            Brief += Format(", and %d more bits", static_cast<int>(Diff.Bits.size() - 1));
        }
    }
    return Brief;
}

std::string ImageDiffJson(const ImageDiff& Diff, const std::string& OldName,
                          const std::string& NewName) {
    std::string Json = "{\"old\":";
    Json += JsonString(OldName);
    Json += ",\"new\":";
    Json += JsonString(NewName);
    // "runs" is written even when the files are the same, as an empty list.
    Json += Diff.Same() ? ",\"same\":true,\"runs\":[" : ",\"same\":false,\"runs\":[";
    for (std::size_t K = 0; K < Diff.Runs.size(); ++K) {
        Json += Format("%s{\"offset\":%lld,\"length\":%lld}", K == 0 ? "" : ",",
                       static_cast<long long>(Diff.Runs[K].Offset),
                       static_cast<long long>(Diff.Runs[K].Length));
    }
    Json += "],\"header\":[";
    for (std::size_t K = 0; K < Diff.Header.size(); ++K) {
        const FieldChange& Field = Diff.Header[K];
        Json += K == 0 ? "{\"field\":" : ",{\"field\":";
        Json += JsonString(Field.Field);
        Json += ",\"old\":";
        Json += JsonString(Field.Old);
        Json += ",\"new\":";
        Json += JsonString(Field.New);
        Json += "}";
    }
    Json += "],\"sums\":[";
    for (std::size_t K = 0; K < Diff.Sums.size(); ++K) {
        const SumChange& Sum = Diff.Sums[K];
        Json += K == 0 ? "{\"lane\":" : ",{\"lane\":";
        // A sum over a region has no lane and is written as null; the sums themselves are four hex
        // digits in strings.
        Json += Sum.Lane.empty() ? std::string("null") : JsonString(Sum.Lane);
        Json += Format(",\"old\":\"%04X\",\"new\":\"%04X\"}", unsigned{Sum.Old}, unsigned{Sum.New});
    }
    Json += "],\"chips\":[";
    for (std::size_t K = 0; K < Diff.Chips.size(); ++K) {
        const ChipChange& Chip = Diff.Chips[K];
        Json += K == 0 ? "{\"chip\":" : ",{\"chip\":";
        Json += JsonString(Chip.Chip);
        // "differs" is derived from the count, so it is false exactly when "bytes" is 0.
        Json += Format(",\"differs\":%s,\"bytes\":%lld}", Chip.Bytes != 0 ? "true" : "false",
                       static_cast<long long>(Chip.Bytes));
    }
    Json += "],\"bits\":[";
    for (std::size_t K = 0; K < Diff.Bits.size(); ++K) {
        const BitChange& Bit = Diff.Bits[K];
        Json +=
            Format("%s{\"offset\":%lld,\"bit\":%d,\"old\":%d,\"new\":%d}", K == 0 ? "" : ",",
                   static_cast<long long>(Bit.Offset), Bit.Bit, Bit.Old ? 1 : 0, Bit.Old ? 0 : 1);
    }
    return Json + "]}";
}

}  // namespace quorvex
