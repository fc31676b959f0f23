#include "engine/chips/chip_verify.h"
#include "engine/base/byte_order.h"

#include <algorithm>
#include <bit>

#include "engine/base/format.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

bool Same(View A, View B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}

bool AllAre(View Part, std::uint8_t Value) {
    return std::all_of(Part.begin(), Part.end(), [Value](std::uint8_t B) { return B == Value; });
}

// The fill byte of a part that holds nothing else, 00 or FF.
std::optional<std::uint8_t> FillOf(View Part) {
    for (const std::uint8_t Fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
        if (!Part.empty() && AllAre(Part, Fill)) {
            return Fill;
        }
    }
    return std::nullopt;
}

Diagnosis Found(DiagnosisKind Kind, std::string Line, std::string Brief, std::string Evidence) {
    std::string Detail = Evidence.empty() ? Brief : Brief + ": " + Evidence;
    return {Kind, std::move(Line), std::move(Detail), std::move(Brief)};
}

// The address lines above a chip of ChipSize bytes that an EPROM Repeats times as large adds:
// "A17", "A17 and A18", "A17 to A19".
std::string UpperLines(std::size_t ChipSize, std::size_t Repeats) {
    const int Low = std::countr_zero(ChipSize);
    const int High = Low + std::countr_zero(Repeats) - 1;
    if (High == Low) {
        return Format("A%d", Low);
    }
    return Format("A%d %s A%d", Low, High == Low + 1 ? "and" : "to", High);
}

// A read-back as the chip it should be compared as: a larger EPROM's read-back that holds a
// chip of Should's size repeated, or followed by fill, is compared as its first bytes.
struct AsRead {
    View Chip;
    bool Fits;
    std::string Burnt;
    std::size_t Copies = 0;    // the copies of the chip that Chip holds, compared one by one; 0
                               // when Chip is compared as the chip
    std::string Caution = {};  // the condition of a chip followed by fill
};

AsRead AsChip(View Should, View Got, ReadBackKind Kind) {
    const std::size_t Size = Should.size();
    if (Got.size() == Size) {
        return {Got, true, ""};
    }
    // A whole number of the chip's size is a larger EPROM's; any other size is the wrong one.
    const std::size_t Repeats = Size == 0 ? 0 : Got.size() / Size;
    if (Got.size() < Size || Got.size() % Size != 0) {
        return {Got, false, ""};
    }
    const char* Thing = Kind == ReadBackKind::WholeImage ? "image" : "chip";
    const auto ChipSize = static_cast<std::int64_t>(Size);
    if (!FirstRepeatDifference(Got, Size)) {
        return {Got.first(Size), true, BurntRepeatedText(ChipSize, Repeats, Thing)};
    }
    const std::optional<std::uint8_t> Fill = FillOf(Got.subspan(Size));
    if (!Fill) {
        // Copies that differ from each other: each is compared with the chip.
        return {Got, true, BurntRepeatedText(ChipSize, Repeats, Thing) + ", but its copies differ",
                Repeats};
    }
    const std::string Caution =
        Kind == ReadBackKind::WholeImage || !std::has_single_bit(Size) ||
                !std::has_single_bit(Repeats)
            ? std::string("as far as the image goes")
            : "where the socket holds " + UpperLines(Size, Repeats) + " low";
    return {Got.first(Size), true,
            BurntWithFillText(ChipSize, static_cast<std::int64_t>(Got.size()), *Fill, Thing) +
                ": identical " + Caution,
            0, Caution};
}

// "copy 2", "copies 1 and 3", "copies 1, 3 and 4".
std::string CopiesText(const std::vector<std::size_t>& Copies) {
    std::string Text = Copies.size() == 1 ? "copy " : "copies ";
    for (std::size_t K = 0; K < Copies.size(); ++K) {
        Text += (K == 0 ? "" : K + 1 == Copies.size() ? " and " : ", ") + std::to_string(Copies[K]);
    }
    return Text;
}

// The levels of the address lines above a chip of ChipSize bytes at which a socket reads copy
// Copy (from 1) of Repeats: "A17 high", "A17 low and A18 high"; empty where the copies stand at
// no whole line's levels.
std::string LevelsOfCopy(std::size_t ChipSize, std::size_t Repeats, std::size_t Copy) {
    if (!std::has_single_bit(ChipSize) || !std::has_single_bit(Repeats)) {
        return "";
    }
    const int Low = std::countr_zero(ChipSize);
    std::string Text;
    for (int Bit = 0; (std::size_t{1} << Bit) < Repeats; ++Bit) {
        Text += (Bit == 0 ? "" : " and ") +
                Format("A%d %s", Low + Bit, ((Copy - 1) >> Bit & 1) != 0 ? "high" : "low");
    }
    return Text;
}

// A read-back whose copies of its chip differ from each other: the copies that differ, with
// the count and the first offsets of each, and which copies are the chip.
Diagnosis CopiesDiffer(const std::vector<ReadCopyDifference>& Differing, std::size_t ChipSize,
                       std::size_t Repeats, ReadBackKind Kind) {
    std::string Brief;
    std::vector<std::size_t> Same;
    std::size_t Next = 0;
    for (std::size_t Copy = 1; Copy <= Repeats; ++Copy) {
        if (Next == Differing.size() || Differing[Next].Copy != Copy) {
            Same.push_back(Copy);
            continue;
        }
        const ReadCopyDifference& Each = Differing[Next++];
        Brief += Brief.empty() ? "" : "; ";
        // "at 0x20010 and 0x20123", or of more than three "the first at 0x20010, ...".
        const std::size_t Shown = std::min<std::size_t>(Each.First.size(), 3);
        const bool All = static_cast<std::int64_t>(Shown) == Each.Differing;
        Brief += Format("copy %d of %d differs in %s %s, %sat ", static_cast<int>(Copy),
                        static_cast<int>(Repeats), WithThousands(Each.Differing).c_str(),
                        Each.Differing == 1 ? "byte" : "bytes", All ? "" : "the first ");
        for (std::size_t K = 0; K < Shown; ++K) {
            const char* Before = K == 0 ? "" : All && K + 1 == Shown ? " and " : ", ";
            Brief += Format("%s0x%05llX", Before, static_cast<unsigned long long>(Each.First[K]));
        }
    }
    std::string Evidence = Same.empty() ? std::string("no copy is the chip byte for byte")
                                        : CopiesText(Same) + (Same.size() == 1 ? " is" : " are") +
                                              " the chip byte for byte";
    const std::string Levels = Kind == ReadBackKind::Chips && Differing.size() == 1
                                   ? LevelsOfCopy(ChipSize, Repeats, Differing[0].Copy)
                                   : "";
    if (!Levels.empty()) {
        Evidence += Format("; a socket that holds %s reads copy %d", Levels.c_str(),
                           static_cast<int>(Differing[0].Copy));
    }
    return Found(DiagnosisKind::CopyDiffers, "", Brief, Evidence);
}

// A read-back that is all FF (erased, or never programmed) or all 00.
std::optional<Diagnosis> Blank(View Read) {
    if (const std::optional<std::uint8_t> Fill = FillOf(Read)) {
        return Found(
            DiagnosisKind::Blank, "", "blank",
            Format("every one of its %s bytes is %02X",
                   WithThousands(static_cast<std::int64_t>(Read.size())).c_str(), unsigned{*Fill}));
    }
    return std::nullopt;
}

// One bit differs in every differing byte, always the same one and always the same way, and no
// byte has that bit the other way. In a chip that bit is a data line; in a whole read-back,
// whose bytes come through no one chip, it is only a bit of every byte.
std::optional<Diagnosis> DataLine(View Expected, View Read, std::int64_t Differing,
                                  ReadBackKind Kind) {
    std::uint8_t Bits = 0;
    for (std::size_t I = 0; I < Read.size(); ++I) {
        Bits |= static_cast<std::uint8_t>(Expected[I] ^ Read[I]);
    }
    if (std::popcount(Bits) != 1) {
        return std::nullopt;
    }
    const bool High =
        std::any_of(Read.begin(), Read.end(), [Bits](std::uint8_t B) { return (B & Bits) != 0; });
    const bool Low =
        std::any_of(Read.begin(), Read.end(), [Bits](std::uint8_t B) { return (B & Bits) == 0; });
    if (High && Low) {
        return std::nullopt;  // the bit reads both ways: no line stuck at one level
    }
    const int Bit = std::countr_zero(Bits);
    const bool Chip = Kind == ReadBackKind::Chips;
    const std::string Line = Chip ? Format("D%d", Bit) : "";
    const std::string Brief = Chip ? Format("data line %s stuck at %d", Line.c_str(), High ? 1 : 0)
                                   : Format("bit %d of every byte stuck at %d", Bit, High ? 1 : 0);
    return Found(
        Chip ? DiagnosisKind::DataLine : DiagnosisKind::DataBit, Line, Brief,
        Format("all %s differing bytes have bit %d %s where the image has it %s, and no "
               "byte of the %s has it %s",
               WithThousands(Differing).c_str(), Bit, High ? "set" : "clear",
               High ? "clear" : "set", Chip ? "chip" : "read-back", High ? "clear" : "set"));
}

// The offset bit that every byte of Read has forced to one level, as Expected's bytes show.
std::optional<std::pair<std::size_t, bool>> StuckOffsetBit(View Expected, View Read) {
    const std::size_t Size = Read.size();
    if (!std::has_single_bit(Size)) {
        return std::nullopt;
    }
    for (std::size_t Bit = 0; (std::size_t{1} << Bit) < Size; ++Bit) {
        const std::size_t Mask = std::size_t{1} << Bit;
        for (const bool StuckHigh : {false, true}) {
            bool Holds = true;
            for (std::size_t O = 0; O < Size && Holds; ++O) {
                Holds = Read[O] == Expected[StuckHigh ? O | Mask : O & ~Mask];
            }
            if (Holds) {
                return std::pair{Bit, StuckHigh};
            }
        }
    }
    return std::nullopt;
}

// Every byte reads as the byte at its offset with one address bit forced to 0 or to 1: an
// address line of a chip, or for a whole read-back a bit of the offset.
std::optional<Diagnosis> AddressLine(View Expected, View Read, ReadBackKind Kind) {
    const auto Stuck = StuckOffsetBit(Expected, Read);
    if (!Stuck) {
        return std::nullopt;
    }
    const auto [Bit, StuckHigh] = *Stuck;
    const std::size_t Mask = std::size_t{1} << Bit;
    const std::string Half = Mask * 2 == Read.size()
                                 ? (StuckHigh ? ": the lower half repeats the upper"
                                              : ": the upper half repeats the lower")
                                 : "";
    if (Kind == ReadBackKind::WholeImage) {
        const std::string Brief =
            Format("offset bit %d stuck at %d", static_cast<int>(Bit), StuckHigh ? 1 : 0);
        return Found(DiagnosisKind::AddressBit, "", Brief,
                     Format("every byte reads as the byte at its offset with bit %d %s%s",
                            static_cast<int>(Bit), StuckHigh ? "set" : "clear", Half.c_str()));
    }
    const std::string Line = Format("A%d", static_cast<int>(Bit));
    return Found(
        DiagnosisKind::AddressLine, Line,
        Format("address line %s stuck %s", Line.c_str(), StuckHigh ? "high" : "low (or open)"),
        Format("every byte reads as the byte at its offset with %s %s%s", Line.c_str(),
               StuckHigh ? "set" : "clear", Half.c_str()));
}

// A read-back of another size than the chip's, that holds neither the chip repeated nor the
// chip followed by fill.
Diagnosis WrongSize(View Expected, View Read, ReadBackKind Kind) {
    const std::string Needed = WithThousands(static_cast<std::int64_t>(Expected.size()));
    const std::string Has = WithThousands(static_cast<std::int64_t>(Read.size()));
    const bool Smaller = Read.size() < Expected.size();
    const std::string What = Smaller && Same(Read, Expected.first(Read.size()))
                                 ? ": a smaller chip, with the image's first bytes"
                                 : "";
    return Found(DiagnosisKind::Size, "", "wrong size",
                 "the read-back has " + Has + " bytes, the image " +
                     (Kind == ReadBackKind::WholeImage ? "has " + Needed
                                                       : "needs " + Needed + " in this chip") +
                     What);
}

}  // namespace

const char* DiagnosisKindName(DiagnosisKind Kind) {
    switch (Kind) {
        case DiagnosisKind::Empty:
            return "empty";
        case DiagnosisKind::Blank:
            return "blank";
        case DiagnosisKind::DataLine:
            return "data_line";
        case DiagnosisKind::AddressLine:
            return "address_line";
        case DiagnosisKind::DataBit:
            return "data_bit";
        case DiagnosisKind::AddressBit:
            return "address_bit";
        case DiagnosisKind::Exchanged:
            return "exchanged";
        case DiagnosisKind::Reversed:
            return "reversed";
        case DiagnosisKind::Copy:
            return "copy";
        case DiagnosisKind::OtherChip:
            return "other_chip";
        case DiagnosisKind::Swapped:
            return "swapped";
        case DiagnosisKind::CopyDiffers:
            return "copy_differs";
        case DiagnosisKind::OneChip:
            return "one_chip";
        case DiagnosisKind::Size:
            break;
    }
    return "size";
}

namespace {

// Each copy of the chip that Chip holds compared with Expected: the count and the first few
// differences of all, at the read-back's offsets, and of each copy that differs.
void CompareCopies(ChipVerdict& Verdict, View Expected, const AsRead& Chip,
                   const ImageOffsetOf& ImageOffset) {
    const std::size_t Size = Expected.size();
    Verdict.Compared = static_cast<std::int64_t>(Chip.Chip.size());
    for (std::size_t Copy = 0; Copy < Chip.Copies; ++Copy) {
        ReadCopyDifference Differs{Copy + 1, 0, {}};
        const View Part = Chip.Chip.subspan(Copy * Size, Size);
        for (std::size_t I = 0; I < Size; ++I) {
            if (Expected[I] == Part[I]) {
                continue;
            }
            const auto Offset = static_cast<std::int64_t>(Copy * Size + I);
            ++Differs.Differing;
            if (Differs.First.size() < FirstShown) {
                Differs.First.push_back(Offset);
            }
            if (Verdict.First.size() < FirstShown) {
                Verdict.First.push_back({Offset,
                                         ImageOffset(Verdict.Lane, static_cast<std::int64_t>(I)),
                                         Expected[I], Part[I]});
            }
        }
        Verdict.Differing += Differs.Differing;
        if (Differs.Differing != 0) {
            Verdict.Copies.push_back(std::move(Differs));
        }
    }
}

// The bytes compared (no more than both have), the count and the first few differences.
ChipVerdict Compare(std::size_t Lane, View Expected, View Read, const AsRead& Chip,
                    const ImageOffsetOf& ImageOffset) {
    ChipVerdict Verdict{Lane,
                        static_cast<std::int64_t>(Read.size()),
                        0,
                        0,
                        Chip.Fits,
                        Chip.Burnt,
                        {},
                        {},
                        std::nullopt,
                        Chip.Caution};
    if (Chip.Copies != 0) {
        CompareCopies(Verdict, Expected, Chip, ImageOffset);
        return Verdict;
    }
    const std::size_t Common = std::min(Expected.size(), Chip.Chip.size());
    Verdict.Compared = static_cast<std::int64_t>(Common);
    for (std::size_t I = 0; I < Common; ++I) {
        if (Expected[I] != Chip.Chip[I]) {
            ++Verdict.Differing;
            if (Verdict.First.size() < FirstShown) {
                const auto Offset = static_cast<std::int64_t>(I);
                Verdict.First.push_back(
                    {Offset, ImageOffset(Lane, Offset), Expected[I], Chip.Chip[I]});
            }
        }
    }
    return Verdict;
}

// A chip whose bytes Read holds instead of its own, in the set of Expected.
std::optional<std::size_t> ChipReadInstead(const std::vector<Bytes>& Expected, std::size_t Lane,
                                           View Read) {
    for (std::size_t Other = 0; Other < Expected.size(); ++Other) {
        if (Other != Lane && Same(Expected[Other], Read)) {
            return Other;
        }
    }
    return std::nullopt;
}

// Chip Lane holds chip Other's bytes. The sockets were exchanged only when Other holds Lane's
// bytes in turn; the set is reversed only when every chip holds its mirror's; a copy of a chip
// that is right in its own socket was burnt from the wrong file.
Diagnosis DiagnoseOtherChip(const std::vector<Bytes>& Expected, const std::vector<View>& Chips,
                            std::size_t Lane, std::size_t Other) {
    const std::size_t Count = Expected.size();
    bool Reversed = Count > 2;
    for (std::size_t K = 0; K < Count && Reversed; ++K) {
        Reversed = Same(Expected[Count - 1 - K], Chips[K]);
    }
    const std::string OtherBytes = "chip " + ChipName(Other, Count) + "'s bytes";
    if (Reversed) {
        return Found(DiagnosisKind::Reversed, "", "holds " + OtherBytes,
                     "the whole set is in reverse order");
    }
    if (Same(Chips[Other], Expected[Lane])) {
        return Found(DiagnosisKind::Exchanged, "", "holds " + OtherBytes,
                     "the chips were exchanged between their sockets");
    }
    if (Same(Chips[Other], Expected[Other])) {
        return Found(DiagnosisKind::Copy, "", "holds a copy of " + OtherBytes,
                     "burnt from the wrong file?");
    }
    return Found(DiagnosisKind::OtherChip, "", "holds " + OtherBytes, "");
}

// In the order of their evidence: an empty read, a blank, another chip's bytes, the wrong
// size, a byte-swapped image, a data line, an address line.
std::optional<Diagnosis> Diagnose(const std::vector<Bytes>& Expected, const std::vector<View>& Raw,
                                  const std::vector<AsRead>& Chips, std::size_t Lane,
                                  std::int64_t Differing, ReadBackKind Kind) {
    if (Raw[Lane].empty()) {
        return Found(DiagnosisKind::Empty, "", "the read-back is empty (0 bytes)", "");
    }
    if (auto Empty = Blank(Raw[Lane])) {
        return Empty;
    }
    std::vector<View> Views;
    for (const AsRead& Chip : Chips) {
        Views.push_back(Chip.Chip);
    }
    if (const auto Other = ChipReadInstead(Expected, Lane, Views[Lane])) {
        return DiagnoseOtherChip(Expected, Views, Lane, *Other);
    }
    const View Should = Expected[Lane];
    const View Got = Views[Lane];
    if (!Chips[Lane].Fits) {
        return WrongSize(Should, Got, Kind);
    }
    if (Kind == ReadBackKind::WholeImage) {
        Bytes Exchanged(Should.begin(), Should.end());
        SwapBytePairs(Exchanged);
        if (Same(Exchanged, Got)) {
            return Found(DiagnosisKind::Swapped, "", "the read-back is the byte-swapped image",
                         "the two bytes of every pair stand exchanged");
        }
    }
    if (auto Data = DataLine(Should, Got, Differing, Kind)) {
        return Data;
    }
    return AddressLine(Should, Got, Kind);
}

}  // namespace

std::vector<ChipVerdict> VerifyChips(const std::vector<Bytes>& Expected,
                                     const std::vector<View>& Read,
                                     const ImageOffsetOf& ImageOffset, ReadBackKind Kind) {
    std::vector<AsRead> Chips;
    for (std::size_t Lane = 0; Lane < Expected.size(); ++Lane) {
        Chips.push_back(AsChip(Expected[Lane], Read[Lane], Kind));
    }
    std::vector<ChipVerdict> Verdicts;
    for (std::size_t Lane = 0; Lane < Expected.size(); ++Lane) {
        ChipVerdict Verdict = Compare(Lane, Expected[Lane], Read[Lane], Chips[Lane], ImageOffset);
        if (Chips[Lane].Copies != 0) {
            Verdict.Found =
                CopiesDiffer(Verdict.Copies, Expected[Lane].size(), Chips[Lane].Copies, Kind);
        } else if (!Verdict.Identical()) {
            Verdict.Found = Diagnose(Expected, Read, Chips, Lane, Verdict.Differing, Kind);
        }
        if (Verdict.Found && Verdict.Found->Kind == DiagnosisKind::Blank) {
            Verdict.Burnt.clear();  // a blank EPROM holds no chip, repeated or not
            Verdict.Caution.clear();
        }
        Verdicts.push_back(std::move(Verdict));
    }
    return Verdicts;
}

}  // namespace quorvex
