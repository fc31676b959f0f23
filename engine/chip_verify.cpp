/*
 * Compares each chip's read-back with the bytes it should hold and, where they differ, names a
 * cause only when the bytes prove it. VerifyChips runs Compare on every lane for the count and the
 * first differences, then Diagnose on each lane that differs. Diagnose tries its tests in a fixed
 * order and stops at the first that holds. Each test returns its evidence as text, with counts
 * grouped by WithThousands.
 */
#include "engine/chip_verify.h"

#include <algorithm>
#include <bit>

#include "engine/chips.h"
#include "engine/format.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

bool Same(View A, View B) {
    // Sizes are compared first, since std::equal over A would read past a shorter B.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}

bool AllAre(View Part, std::uint8_t Value) {
    return std::all_of(Part.begin(), Part.end(), [Value](std::uint8_t B) { return B == Value; });
}

// A read-back that is all FF (erased, or never programmed) or all 00.
std::optional<Diagnosis> Blank(View Read) {
    for (const std::uint8_t Fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
        // FF is tried before 00; an empty read-back is never called blank, since AllAre holds on
        // empty.
        if (!Read.empty() && AllAre(Read, Fill)) {
            return Diagnosis{DiagnosisKind::Blank, "",
                             Format("blank: every one of its %s bytes is %02X",
                                    WithThousands(static_cast<std::int64_t>(Read.size())).c_str(),
                                    unsigned{Fill})};
        }
    }
    return std::nullopt;
}

// One bit differs in every differing byte, always the same one and always the same way, and no
// byte of the chip has that bit the other way.
std::optional<Diagnosis> DataLine(View Expected, View Read, std::int64_t Differing) {
    std::uint8_t Bits = 0;
    for (std::size_t I = 0; I < Read.size(); ++I) {
        // Bits gathers every bit that differs in any byte. Example: image 0x41 read as 0x49 gives
        // 0x08, one bit, so D3, provided no other bit differs anywhere.
        Bits |= static_cast<std::uint8_t>(Expected[I] ^ Read[I]);
    }
    if (std::popcount(Bits) != 1) {
        return std::nullopt;
    }
    // High and Low tell whether the suspect bit is ever set or ever clear in the read-back; a
    // stuck line leaves it only one way, and that way gives the level reported.
    const bool High =
        std::any_of(Read.begin(), Read.end(), [Bits](std::uint8_t B) { return (B & Bits) != 0; });
    const bool Low =
        std::any_of(Read.begin(), Read.end(), [Bits](std::uint8_t B) { return (B & Bits) == 0; });
    if (High && Low) {
        return std::nullopt;  // the bit reads both ways: no line stuck at one level
    }
    const int Bit = std::countr_zero(Bits);
    const std::string Line = Format("D%d", Bit);
    return Diagnosis{
        DiagnosisKind::DataLine, Line,
        Format("data line %s stuck at %d: all %s differing bytes have bit %d %s where the image "
               "has it %s, and no byte of the chip has it %s",
               Line.c_str(), High ? 1 : 0, WithThousands(Differing).c_str(), Bit,
               High ? "set" : "clear", High ? "clear" : "set", High ? "clear" : "set")};
}

// Every byte reads as the byte at its offset with one address bit forced to 0 or to 1.
std::optional<Diagnosis> AddressLine(View Expected, View Read) {
    const std::size_t Size = Read.size();
    // Only power-of-two sizes are tested; each bit below the size is tried, stuck low before stuck
    // high, and the first that explains every byte is reported.
    if (!std::has_single_bit(Size)) {
        return std::nullopt;
    }
    for (std::size_t Bit = 0; (std::size_t{1} << Bit) < Size; ++Bit) {
        const std::size_t Mask = std::size_t{1} << Bit;
        for (const bool StuckHigh : {false, true}) {
            bool Holds = true;
            for (std::size_t O = 0; O < Size && Holds; ++O) {
                // Example with 8 bytes and A2 stuck low: Read[5] must equal Expected[1], since 5
                // with bit 2 cleared is 1; stuck high, Read[1] must equal Expected[5].
                Holds = Read[O] == Expected[StuckHigh ? O | Mask : O & ~Mask];
            }
            if (Holds) {
                const std::string Line = Format("A%d", static_cast<int>(Bit));
                // The top bit's mask is half the size, so that bit stuck makes one half copy the
                // other.
                const std::string Half = Mask * 2 == Size
                                             ? (StuckHigh ? ": the lower half repeats the upper"
                                                          : ": the upper half repeats the lower")
                                             : "";
                return Diagnosis{
                    DiagnosisKind::AddressLine, Line,
                    Format("address line %s stuck %s: every byte reads as the byte at its offset "
                           "with %s %s%s",
                           Line.c_str(), StuckHigh ? "high" : "low (or open)", Line.c_str(),
                           StuckHigh ? "set" : "clear", Half.c_str())};
            }
        }
    }
    return std::nullopt;
}

// A read-back of another size than the chip's.
Diagnosis WrongSize(View Expected, View Read) {
    const std::string Needed = WithThousands(static_cast<std::int64_t>(Expected.size()));
    const std::string Has = WithThousands(static_cast<std::int64_t>(Read.size()));
    std::string What;
    if (Read.size() < Expected.size()) {
        What = Same(Read, Expected.first(Read.size())) ? ": a smaller chip, with the image's first "
                                                         "bytes"
                                                       : "";
    } else {
        // A longer read-back that starts with the image is fill when the rest is all FF or all 00,
        // and a repeat when its size is a whole multiple and it equals itself shifted by the
        // image's size: with 64K expected and 192K read, bytes 0 to 128K equal bytes 64K to 192K
        // only if each 64K block repeats the one before.
        const View Rest = Read.subspan(Expected.size());
        const bool Starts = Same(Read.first(Expected.size()), Expected);
        if (Starts && (AllAre(Rest, 0xFF) || AllAre(Rest, 0x00))) {
            What = ": a larger chip, the image's bytes followed by fill";
        } else if (Read.size() % Expected.size() == 0 && Starts &&
                   Same(Read.subspan(0, Read.size() - Expected.size()),
                        Read.subspan(Expected.size()))) {
            What = ": a larger chip, the image's bytes repeated";
        }
    }
    return {DiagnosisKind::Size, "",
            "wrong size: the read-back has " + Has + " bytes, the image needs " + Needed +
                " in this chip" + What};
}

}  // namespace

// Built front to back rather than by inserting, which MinGW's GCC 12 warns about falsely.
std::string WithThousands(std::int64_t Number) {
    const std::string Digits = std::to_string(Number);
    // Lead skips a minus sign so that commas group only digits. A comma goes before each digit,
    // except the first, that has a multiple of three digits from it to the end: 3112 has three
    // digits left at I = 1, giving 3,112; -1234 gives -1,234.
    const std::size_t Lead = Number < 0 ? 1 : 0;
    std::string Grouped = Digits.substr(0, Lead);
    for (std::size_t I = Lead; I < Digits.size(); ++I) {
        if (I > Lead && (Digits.size() - I) % 3 == 0) {
            Grouped.push_back(',');
        }
        Grouped.push_back(Digits[I]);
    }
    return Grouped;
}

const char* DiagnosisKindName(DiagnosisKind Kind) {
    switch (Kind) {
        case DiagnosisKind::Blank:
            return "blank";
        case DiagnosisKind::DataLine:
            return "data_line";
        case DiagnosisKind::AddressLine:
            return "address_line";
        case DiagnosisKind::Exchanged:
            return "exchanged";
        case DiagnosisKind::Reversed:
            return "reversed";
        case DiagnosisKind::Swapped:
            return "swapped";
        case DiagnosisKind::Size:
            // Size breaks to the shared return below, which also names any value outside the
            // enumerators.
            break;
    }
    return "size";
}

namespace {

// The bytes compared, the count and the first few differences.
ChipVerdict Compare(std::size_t Lane, View Expected, View Read, const ImageOffsetOf& ImageOffset) {
    ChipVerdict Verdict{Lane, static_cast<std::int64_t>(Read.size()), 0, {}, std::nullopt};
    // Only the bytes both sides have are compared; at most FirstShown differences are kept, each
    // with its image offset from the caller's mapping.
    const std::size_t Common = std::min(Expected.size(), Read.size());
    for (std::size_t I = 0; I < Common; ++I) {
        if (Expected[I] != Read[I]) {
            ++Verdict.Differing;
            if (Verdict.First.size() < FirstShown) {
                const auto Offset = static_cast<std::int64_t>(I);
                Verdict.First.push_back({Offset, ImageOffset(Lane, Offset), Expected[I], Read[I]});
            }
        }
    }
    // Bytes one side lacks count as differing: 8 expected and 6 read with one mismatch give 1 + 2
    // = 3, so a size difference alone never looks identical.
    Verdict.Differing += static_cast<std::int64_t>(std::max(Expected.size(), Read.size()) - Common);
    return Verdict;
}

// The chip whose expected bytes Read holds instead of its own, if any.
std::optional<std::size_t> ChipHeld(const std::vector<Bytes>& Expected, std::size_t Lane,
                                    View Read) {
    for (std::size_t Other = 0; Other < Expected.size(); ++Other) {
        // Same also requires equal sizes; the first other lane that matches is named, and with one
        // chip there is no other lane.
        if (Other != Lane && Same(Expected[Other], Read)) {
            return Other;
        }
    }
    return std::nullopt;
}

// In the order of their evidence: a chip that holds another chip's bytes, the wrong size, a
// blank, a byte-swapped image, a data line, an address line.
std::optional<Diagnosis> Diagnose(const std::vector<Bytes>& Expected, const std::vector<View>& Read,
                                  std::size_t Lane, std::int64_t Differing) {
    const std::size_t Count = Expected.size();
    if (const auto Other = ChipHeld(Expected, Lane, Read[Lane])) {
        // With two chips, reverse order is the same as one exchange, so reverse needs more than
        // two chips, and every chip K must then hold chip Count - 1 - K's bytes; otherwise only
        // this chip's exchange is reported.
        bool Reversed = Count > 2;
        for (std::size_t K = 0; K < Count && Reversed; ++K) {
            Reversed = Same(Expected[Count - 1 - K], Read[K]);
        }
        const std::string Held = ChipName(*Other, Count);
        return Reversed ? Diagnosis{DiagnosisKind::Reversed, "",
                                    "holds chip " + Held +
                                        "'s bytes: the whole set is in reverse "
                                        "order"}
                        : Diagnosis{DiagnosisKind::Exchanged, "",
                                    "holds chip " + Held +
                                        "'s bytes: the chips were exchanged "
                                        "between their sockets"};
    }
    const View Should = Expected[Lane];
    const View Got = Read[Lane];
    // The tests below compare byte for byte at equal lengths, so a size difference is reported
    // before them.
    if (Got.size() != Should.size()) {
        return WrongSize(Should, Got);
    }
    if (auto Empty = Blank(Got)) {
        return Empty;
    }
    // Only a single-file read-back holds the image whole, so only it can show swapped byte pairs.
    if (Count == 1) {
        Bytes Exchanged(Should.begin(), Should.end());
        SwapBytePairs(Exchanged);
        if (Same(Exchanged, Got)) {
            return Diagnosis{DiagnosisKind::Swapped, "",
                             "the read-back is the byte-swapped image: the two bytes of every "
                             "pair stand exchanged"};
        }
    }
    if (auto Data = DataLine(Should, Got, Differing)) {
        return Data;
    }
    // Nullopt when no test holds; the verdict then carries only its count and first differences.
    return AddressLine(Should, Got);
}

}  // namespace

std::vector<ChipVerdict> VerifyChips(const std::vector<Bytes>& Expected,
                                     const std::vector<View>& Read,
                                     const ImageOffsetOf& ImageOffset) {
    std::vector<ChipVerdict> Verdicts;
    // Read must have an entry for every lane of Expected: Diagnose reads Read[K] for each K when
    // it tests reverse order.
    for (std::size_t Lane = 0; Lane < Expected.size(); ++Lane) {
        ChipVerdict Verdict = Compare(Lane, Expected[Lane], Read[Lane], ImageOffset);
        if (!Verdict.Identical()) {
            Verdict.Found = Diagnose(Expected, Read, Lane, Verdict.Differing);
        }
        Verdicts.push_back(std::move(Verdict));
    }
    return Verdicts;
}

}  // namespace quorvex
