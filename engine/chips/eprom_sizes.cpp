/*
 * Maps EPROM names to sizes and word widths, picks the part types that hold a chip of a given
 * size, and makes the bytes and the wording for burning a chip into a larger EPROM. Two tables
 * drive it. EpromNames is searched in order by name when parsing, and by size and width in
 * PartsThatFit. EpromTypes gives one byte-wide type per size for EpromTypeOf and the messages.
 * RepeatedToFill makes the burnt bytes, FirstRepeatDifference checks bytes against such a
 * repetition, and the Text helpers describe either case in words built from SizeText and
 * TimesText.
 */
#include "engine/chips/eprom_sizes.h"

#include <algorithm>
#include <cctype>

#include "engine/base/errors.h"
#include "engine/base/format.h"

namespace quorvex {

namespace {

constexpr std::int64_t KB = 1024;

constexpr std::int64_t MB = 1024 * KB;

// Every part a split takes by name: the byte-wide sizes and types, then the word-wide EPROMs and
// the 16-bit flash of the same sizes in word mode.
constexpr EpromPart EpromNames[] = {{"128K", 128 * KB, false},    {"256K", 256 * KB, false},
                                    {"512K", 512 * KB, false},    {"1M", MB, false},
                                    {"27C010", 128 * KB, false},  {"27C020", 256 * KB, false},
                                    {"27C2001", 256 * KB, false}, {"27C040", 512 * KB, false},
                                    {"27C4001", 512 * KB, false}, {"27C080", MB, false},
                                    {"27C1024", 128 * KB, true},  {"27C2048", 256 * KB, true},
                                    {"27C4096", 512 * KB, true},  {"27C400", 512 * KB, true},
                                    {"27C800", MB, true},         {"27C160", 2 * MB, true},
                                    {"27C322", 4 * MB, true},     {"29F200", 256 * KB, true},
                                    {"29F400", 512 * KB, true},   {"29F800", MB, true},
                                    {"29F160", 2 * MB, true}};

// The usual type of each size, smallest first.
constexpr struct {
    std::int64_t Size;
    const char* Type;
} EpromTypes[] = {{32 * KB, "27C256"},  {64 * KB, "27C512"},  {128 * KB, "27C010"},
                  {256 * KB, "27C020"}, {512 * KB, "27C040"}, {1024 * KB, "27C080"}};

bool SameIgnoringCase(std::string_view A, std::string_view B) {
    // Sizes are compared first because this std::equal reads as many characters of B as A has.
    // toupper gets each character as unsigned char, as it requires.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::toupper(static_cast<unsigned char>(X)) ==
                      std::toupper(static_cast<unsigned char>(Y));
           });
}

}  // namespace

std::vector<std::string> EpromSizeNames() {
    std::vector<std::string> Names;
    for (const auto& Entry : EpromNames) {
        Names.emplace_back(Entry.Name);
    }
    return Names;
}

std::string AcceptedEpromSizes() {
    const std::vector<std::string> Names = EpromSizeNames();
    std::string List;
    for (std::size_t K = 0; K < Names.size(); ++K) {
        // Nothing goes before the first name, " or " before the last and ", " before the others,
        // so the table order ends the list "... 29F800 or 29F160". A single name stands alone, and
        // no names give an empty string.
        List += (K == 0 ? "" : K + 1 == Names.size() ? " or " : ", ") + Names[K];
    }
    return List;
}

std::optional<std::int64_t> ParseEpromSize(std::string_view Text) {
    const std::optional<EpromPart> Part = ParseEpromPart(Text);
    return Part ? std::optional(Part->Size) : std::nullopt;
}

std::optional<EpromPart> ParseEpromPart(std::string_view Text) {
    // The first match in table order wins: "27c010" finds the 128 KB byte-wide entry.
    for (const EpromPart& Entry : EpromNames) {
        if (SameIgnoringCase(Text, Entry.Name)) {
            return Entry;
        }
    }
    return std::nullopt;
}

// Example: 256 KB byte-wide gives {"27C020", "27C2001"} in table order, and 512 KB word-wide gives
// {"27C4096", "27C400", "29F400"}.
std::vector<std::string> PartsThatFit(std::int64_t Size, bool WordWide) {
    std::vector<std::string> Types;
    for (const EpromPart& Entry : EpromNames) {
        // The byte-wide sizes' own names ("128K") are sizes, not types.
        if (Entry.Size == Size && Entry.WordWide == WordWide &&
            Entry.Name.find('K') == std::string_view::npos &&
            Entry.Name.find('M') == std::string_view::npos) {
            Types.emplace_back(Entry.Name);
        }
    }
    // A byte-wide size with no entry of its own, such as 32 KB, falls back to its usual type and
    // gives {"27C256"}. Word-wide sizes have no fallback.
    if (!WordWide && Types.empty()) {
        if (const char* Type = EpromTypeOf(Size)) {
            Types.emplace_back(Type);
        }
    }
    return Types;
}

const char* EpromTypeOf(std::int64_t Size) {
    for (const auto& Entry : EpromTypes) {
        if (Entry.Size == Size) {
            return Entry.Type;
        }
    }
    return nullptr;
}

std::string SizeText(std::int64_t Size) {
    // Example: 2097152 gives "2 MB", 1572864 gives "1536 KB" because it is no whole number of MB,
    // and 1000 gives "1000 bytes".
    if (Size >= 1024 * KB && Size % (1024 * KB) == 0) {
        return Format("%lld MB", static_cast<long long>(Size / (1024 * KB)));
    }
    if (Size % KB == 0) {
        return Format("%lld KB", static_cast<long long>(Size / KB));
    }
    return Format("%lld bytes", static_cast<long long>(Size));
}

std::string TimesText(std::size_t Repeats) {
    switch (Repeats) {
        case 1:
            return "once";
        case 2:
            return "twice";
        case 4:
            return "four times";
        default:
            break;
    }
    // Any other count is written as a number: 3 gives "3 times".
    return Format("%d times", static_cast<int>(Repeats));
}

std::vector<std::uint8_t> RepeatedToFill(std::span<const std::uint8_t> Chip,
                                         std::int64_t EpromSize) {
    const auto ChipSize = static_cast<std::int64_t>(Chip.size());
    // Example: a 128 KB chip fills a 512 KB EPROM four times, while a 96 KB chip fails the
    // whole-number test for 256 KB. An empty chip is refused before the % can divide by its size.
    if (EpromSize < ChipSize || ChipSize == 0 || EpromSize % ChipSize != 0) {
        throw ImageError("Its chips are " + SizeText(ChipSize) + " each, which an EPROM of " +
                         SizeText(EpromSize) + " cannot hold" +
                         (EpromSize < ChipSize ? "" : " a whole number of times") + ".");
    }
    std::vector<std::uint8_t> Filled;
    Filled.reserve(static_cast<std::size_t>(EpromSize));
    // The copies follow each other from offset 0, so byte i of the result is byte i % ChipSize of
    // the chip.
    for (std::int64_t K = 0; K < EpromSize / ChipSize; ++K) {
        Filled.insert(Filled.end(), Chip.begin(), Chip.end());
    }
    return Filled;
}

namespace {

// "for a 27C020", or for a size of no usual type "for an EPROM of 3 MB".
std::string For(std::int64_t EpromSize) {
    const char* Type = EpromTypeOf(EpromSize);
    return std::string("for ") +
           (Type != nullptr ? std::string("a ") + Type : "an EPROM of " + SizeText(EpromSize));
}

}  // namespace

std::string EpromFillText(std::int64_t ChipSize, std::size_t Repeats, const char* Thing) {
    // The EPROM's size is ChipSize × Repeats: 65536 and 4 give "for a 27C020: the 64 KB chip four
    // times".
    return For(ChipSize * static_cast<std::int64_t>(Repeats)) + ": the " + SizeText(ChipSize) +
           " " + Thing + " " + TimesText(Repeats);
}

std::string BurntRepeatedText(std::int64_t ChipSize, std::size_t Repeats, const char* Thing) {
    return "burnt " + EpromFillText(ChipSize, Repeats, Thing);
}

std::string BurntWithFillText(std::int64_t ChipSize, std::int64_t EpromSize, std::uint8_t Fill,
                              const char* Thing) {
    // Fill is printed as two uppercase hex digits, so 0 gives "then fill (00)".
    return "burnt " + For(EpromSize) + ": the " + SizeText(ChipSize) + " " + Thing +
           Format(", then fill (%02X)", unsigned{Fill});
}

std::optional<std::size_t> FirstRepeatDifference(std::span<const std::uint8_t> Bytes,
                                                 std::size_t Period) {
    // Period must be nonzero, as each byte is compared with Bytes[I % Period]. Example: bytes 1 2
    // 1 2 1 3 with Period 2 give 5, and a Period at or past the end gives nothing.
    for (std::size_t I = Period; I < Bytes.size(); ++I) {
        if (Bytes[I] != Bytes[I % Period]) {
            return I;
        }
    }
    return std::nullopt;
}

}  // namespace quorvex
