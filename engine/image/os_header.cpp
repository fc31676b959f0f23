/*
 * Reads and rewrites the OS header of a TOS ROM, and turns its fields and the words a user types
 * into each other. ReadOsHeader takes the byte order from the first two bytes and reads each field
 * through ReadWord and ReadLong, which map every byte position through that order. StoreOsConf
 * writes os_conf back the same way, after ChangedOsConf has set its country and video bits. One
 * country table serves lookup by number, ParseCountry, CountryWords and the two texts that list
 * the accepted values. SameWords is the one comparison that both ParseCountry and ParseVideo use
 * for typed words.
 */
#include "engine/image/os_header.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>

#include "engine/base/byte_order.h"
#include "engine/base/checked.h"
#include "engine/base/format.h"

namespace quorvex {

namespace {

// Beside each code and name, the other names that people type for the country: its ISO 3166
// codes, English names and adjectives. Switzerland's codes are left out, as they name two.
constexpr std::array<Country, 18> CountryTable{{
    {0, "USA", "us", "United States, United States of America, America, American"},
    {1, "Germany", "de", "deu, ger, German, West Germany, West German, FRG"},
    {2, "France", "fr", "fra, French"},
    {3, "UK", "uk", "gb, gbr, United Kingdom, Great Britain, Britain, British, England, English"},
    {4, "Spain", "es", "esp, Spanish"},
    {5, "Italy", "it", "ita, Italian"},
    {6, "Sweden", "se", "swe, Swedish"},
    {7, "Swiss French", "sf", "French Swiss"},
    {8, "Swiss German", "sg", "German Swiss"},
    {9, "Turkey", "tr", "tur, Turkish, Turkiye"},
    {10, "Finland", "fi", "fin, Finnish"},
    {11, "Norway", "no", "nor, Norwegian"},
    {12, "Denmark", "dk", "dnk, Danish"},
    {13, "Saudi Arabia", "sa", "sau, Saudi, Saudi Arabian"},
    {14, "Netherlands", "nl", "nld, The Netherlands, Holland, Dutch"},
    {15, "Czechoslovakia", "cs", "csk, Czechoslovak, Czechoslovakian, cz, cze, Czech, Czechia"},
    {16, "Hungary", "hu", "hun, Hungarian"},
    {127, "All", "", ""},
}};

// The two bytes are joined high byte first, as the machine reads a word. InByteOrder maps each of
// the two positions on its own, so a swapped file is read in place without a copy.
std::uint32_t ReadWord(std::span<const std::uint8_t> Start, std::size_t At, bool Swapped) {
    return std::uint32_t{Start[InByteOrder(At, Swapped)]} << 8 |
           Start[InByteOrder(At + 1, Swapped)];
}

// A long is the word at At as its high half and the word at At + 2 as its low half: bytes 12 34 56
// 78 in machine order give 0x12345678.
std::uint32_t ReadLong(std::span<const std::uint8_t> Start, std::size_t At, bool Swapped) {
    return ReadWord(Start, At, Swapped) << 16 | ReadWord(Start, At + 2, Swapped);
}

// The decimal value of Digits BCD digits, or nothing when one of them is not decimal.
std::optional<int> BcdValue(std::uint32_t Bcd, int Digits) {
    int Value = 0;
    // Shift counts nibbles down from the top: for Digits 4 it runs 12, 8, 4, 0, so 0x1991 builds
    // 1, 19, 199, 1991. Bits above the top nibble are ignored, which lets DateText pass Date >> 16
    // for the day.
    for (int Shift = 4 * (Digits - 1); Shift >= 0; Shift -= 4) {
        const auto Digit = static_cast<int>((Bcd >> Shift) & 0xFu);
        // One nibble from A to F makes the whole value nothing, not a partial number.
        if (Digit > 9) {
            return std::nullopt;
        }
        Value = Value * 10 + Digit;
    }
    return Value;
}

// Whether A and B are the same word to a reader: letters in any case, and the blanks, hyphens,
// dots and underscores between them left out ("west-germany", "U.K.", "Swiss_French"). A
// blank at either end is not taken.
bool SameWords(std::string_view A, std::string_view B) {
    const auto Separator = [](char Each) {
        return Each == ' ' || Each == '-' || Each == '.' || Each == '_';
    };
    // When A has a blank at either end it matches nothing except another empty string; two empty
    // strings are the only empty match.
    if (A.empty() || B.empty() || A.front() == ' ' || A.back() == ' ') {
        return A.empty() && B.empty();
    }
    std::size_t I = 0, J = 0;
    while (true) {
        // Separators are skipped on both sides before each compared letter, so "U.K." against "uk"
        // compares u with u, then k with k, and both ends are reached together.
        while (I < A.size() && Separator(A[I])) {
            ++I;
        }
        while (J < B.size() && Separator(B[J])) {
            ++J;
        }
        // Only reaching both ends at once is a match; if one side runs out first, the other still
        // holds letters.
        if (I == A.size() || J == B.size()) {
            return I == A.size() && J == B.size();
        }
        if (std::tolower(static_cast<unsigned char>(A[I++])) !=
            std::tolower(static_cast<unsigned char>(B[J++]))) {
            return false;
        }
    }
}

}  // namespace

bool HasEmuTosMarker(std::span<const std::uint8_t> Start) {
    constexpr std::array<std::uint8_t, 4> Marker{'E', 'T', 'O', 'S'};
    // The size test comes first, so std::equal never reads past a start shorter than
    // EmuTosMarkerAt + 4 bytes.
    return Start.size() >= EmuTosMarkerAt + Marker.size() &&
           std::equal(Marker.begin(), Marker.end(), Start.begin() + EmuTosMarkerAt);
}

std::optional<bool> StartsSwapped(std::span<const std::uint8_t> Start) {
    if (Start.size() >= 2 && Start[0] == 0x60 && Start[1] == 0x2E) {
        return false;
    }
    if (Start.size() >= 2 && Start[0] == 0x2E && Start[1] == 0x60) {
        return true;
    }
    return std::nullopt;
}

std::optional<OsHeader> ReadOsHeader(std::span<const std::uint8_t> Start) {
    const std::optional<bool> Order = StartsSwapped(Start);
    // A start that is too short is refused even when its first two bytes show an order, because
    // every field up to os_conf must be present.
    if (Start.size() < OsHeaderSize || !Order) {
        return std::nullopt;
    }
    const bool Swapped = *Order;
    // Fields are read at 0x02, 0x08, 0x18 and OsConfAt, in the order of OsHeader's members, each
    // in the order StartsSwapped found.
    return OsHeader{Swapped, static_cast<std::uint16_t>(ReadWord(Start, 0x02, Swapped)),
                    ReadLong(Start, 0x08, Swapped), ReadLong(Start, 0x18, Swapped),
                    static_cast<std::uint16_t>(ReadWord(Start, OsConfAt, Swapped))};
}

std::string VersionText(std::uint16_t Version) {
    // The high byte prints without padding and the low byte with two digits, so 0x0206 gives
    // "2.06". Printing in hex keeps the BCD digits as they stand.
    return Format("%X.%02X", unsigned{Version} >> 8, unsigned{Version} & 0xFFu);
}

std::optional<std::string> DateText(std::uint32_t Date) {
    // A uint32 shifted right by 24 keeps only the month's byte. The day's two digits are the low
    // byte of Date >> 16, and the year is the low 16 bits: 0x11141991 gives 11, 14 and 1991.
    const std::optional<int> Month = BcdValue(Date >> 24, 2);
    const std::optional<int> Day = BcdValue(Date >> 16, 2);
    const std::optional<int> Year = BcdValue(Date, 4);
    if (!Month || !Day || !Year) {
        return std::nullopt;
    }
    const std::chrono::year_month_day Calendar{std::chrono::year(*Year),
                                               std::chrono::month(static_cast<unsigned>(*Month)),
                                               std::chrono::day(static_cast<unsigned>(*Day))};
    // The calendar check refuses what BCD alone lets through, such as month 0, month 13, or
    // 0x02301991 (30 February).
    if (!Calendar.ok()) {
        return std::nullopt;
    }
    return Format("%04d-%02d-%02d", *Year, *Month, *Day);
}

std::span<const Country> Countries() {
    return CountryTable;
}

const Country* FindCountry(int Number) {
    for (const Country& Entry : CountryTable) {
        if (Entry.Number == Number) {
            return &Entry;
        }
    }
    return nullptr;
}

std::vector<std::string> CountryWords(const Country& Entry) {
    std::vector<std::string> Words;
    // Only All has an empty code, and that code is left out of its words.
    if (*Entry.Code != '\0') {
        Words.emplace_back(Entry.Code);
    }
    Words.emplace_back(Entry.Name);
    // Others is cut at each ", ". When no comma is left, find returns npos, Comma becomes the size
    // of the rest, and the rest is the last word.
    for (std::string_view Others = Entry.Others; !Others.empty();) {
        const std::size_t Comma = std::min(Others.find(", "), Others.size());
        Words.emplace_back(Others.substr(0, Comma));
        // Comma + 2 skips the comma and its blank. The min keeps the last cut inside the view,
        // which empties it and ends the loop.
        Others.remove_prefix(std::min(Comma + 2, Others.size()));
    }
    // A name that is its code in capitals ("UK") is one word, in small letters ("usa") too.
    if (Words.size() > 1 && SameWords(Words[0], Words[1])) {
        // For UK, the code "uk" and the name "UK" are the same words, so only "uk" is kept; "us"
        // and "USA" differ, so both stay.
        Words.erase(Words.begin() + 1);
    }
    return Words;
}

namespace {

// The value of decimal digits, leading zeros as people write them ("01"); nothing for more
// digits than a country's number has.
std::optional<int> DecimalValue(std::string_view Digits) {
    // Leading zeros are dropped but the last digit is kept, so "000" becomes "0" and "0127"
    // becomes "127". ParseCountry passes only non-empty all-digit text, so size() - 1 does not
    // wrap.
    const std::size_t First = std::min(Digits.find_first_not_of('0'), Digits.size() - 1);
    Digits.remove_prefix(First);
    int Number = -1;
    // Four digits left after the zeros mean a number above any country's, and it is refused before
    // parsing.
    if (Digits.size() > 3) {
        return std::nullopt;
    }
    std::from_chars(Digits.data(), Digits.data() + Digits.size(), Number);
    return Number;
}

}  // namespace

const Country* ParseCountry(std::string_view Text) {
    // Text made only of digits is taken as a number and never compared with names.
    if (!Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos) {
        const std::optional<int> Number = DecimalValue(Text);
        // A number that no row has, such as 17 or 999, gives nullptr.
        return Number ? FindCountry(*Number) : nullptr;
    }
    // Rows are tried in table order, and the first word that matches wins.
    for (const Country& Entry : CountryTable) {
        for (const std::string& Word : CountryWords(Entry)) {
            if (SameWords(Text, Word)) {
                return &Entry;
            }
        }
    }
    return nullptr;
}

std::string CountryNumbers() {
    // Runs of numbers one after the other: "0 to 16 or 127".
    std::string Text;
    // Each pass finds the run of consecutive numbers from index K to Last and appends it.
    for (std::size_t K = 0; K < CountryTable.size();) {
        std::size_t Last = K;
        while (Last + 1 < CountryTable.size() &&
               CountryTable[Last + 1].Number == CountryTable[Last].Number + 1) {
            ++Last;
        }
        // The final run is joined with " or " and earlier ones with ", ". With the table's
        // numbers, the first pass writes "0 to 16" and the second " or 127".
        Text += K == 0 ? "" : (Last + 1 == CountryTable.size() ? " or " : ", ");
        Text += std::to_string(CountryTable[K].Number);
        if (Last > K) {
            // A run of two numbers is written "a or b", and a longer run "a to b".
            Text += (Last == K + 1 ? " or " : " to ") + std::to_string(CountryTable[Last].Number);
        }
        K = Last + 1;
    }
    return Text;
}

std::string AcceptedCountries() {
    std::string List;
    for (const Country& Entry : CountryTable) {
        // All, which has no code, shows as "All or 127"; every other row shows as "code, name or
        // number".
        std::string Names = *Entry.Code == '\0' ? "" : std::string(Entry.Code) + ", ";
        Names += Entry.Name;
        List += (List.empty() ? "" : "; ") + Names + " or " + std::to_string(Entry.Number);
    }
    return List +
           "; or another English name, adjective or ISO 3166 code, such as German, deu "
           "or \"West Germany\"";
}

namespace {

// The words of each video standard: its name, its frame rate, and the two together.
constexpr const char* PalWords[] = {"PAL", "50", "50Hz", "50 Hz", "PAL50"};
constexpr const char* NtscWords[] = {"NTSC", "60", "60Hz", "60 Hz", "NTSC60"};

}  // namespace

std::optional<bool> ParseVideo(std::string_view Text) {
    // Because SameWords ignores separators and case, "pal-50" and "50hz" match as well.
    for (const char* Pal : PalWords) {
        if (SameWords(Text, Pal)) {
            return true;
        }
    }
    for (const char* Ntsc : NtscWords) {
        if (SameWords(Text, Ntsc)) {
            return false;
        }
    }
    return std::nullopt;
}

std::vector<std::string> VideoWords() {
    // PAL's words come before NTSC's, in the order ParseVideo tries them.
    std::vector<std::string> Words(std::begin(PalWords), std::end(PalWords));
    Words.insert(Words.end(), std::begin(NtscWords), std::end(NtscWords));
    return Words;
}

std::uint16_t ChangedOsConf(std::uint16_t Conf, const OsConfChange& Change) {
    unsigned Changed = Conf;
    if (Change.Country) {
        // The country replaces bits 1 to 7 only and is masked to seven bits before the shift.
        // Starting from 0x0000, country 1 gives 0x0002 and country 127 gives 0x00FE.
        Changed = (Changed & ~0xFEu) | (static_cast<unsigned>(*Change.Country) & 0x7Fu) << 1;
    }
    if (Change.Pal) {
        // Bit 0 is set for PAL and cleared for NTSC after the country is written, so country 1
        // with Pal true turns 0x0000 into 0x0003.
        Changed = (Changed & ~1u) | (*Change.Pal ? 1u : 0u);
    }
    return static_cast<std::uint16_t>(Changed);
}

void StoreOsConf(std::span<std::uint8_t> Image, bool Swapped, std::uint16_t Conf) {
    const auto At = [&](std::size_t I) {
        // Each index goes through InByteOrder, as in ReadWord, and then through checked::Index
        // against the image's size.
        return checked::Index(static_cast<std::int64_t>(InByteOrder(I, Swapped)), Image.size());
    };
    // The high byte goes to the position of 0x1C and the low byte to that of 0x1D, both in machine
    // order; InByteOrder places them in the file's own order.
    Image[At(OsConfAt)] = static_cast<std::uint8_t>(Conf >> 8);
    Image[At(OsConfAt + 1)] = static_cast<std::uint8_t>(Conf);
}

}  // namespace quorvex
