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

constexpr std::array<Country, 18> CountryTable{{
    {0, "USA", "us"},
    {1, "Germany", "de"},
    {2, "France", "fr"},
    {3, "UK", "uk"},
    {4, "Spain", "es"},
    {5, "Italy", "it"},
    {6, "Sweden", "se"},
    {7, "Swiss French", "sf"},
    {8, "Swiss German", "sg"},
    {9, "Turkey", "tr"},
    {10, "Finland", "fi"},
    {11, "Norway", "no"},
    {12, "Denmark", "dk"},
    {13, "Saudi Arabia", "sa"},
    {14, "Netherlands", "nl"},
    {15, "Czechoslovakia", "cs"},
    {16, "Hungary", "hu"},
    {127, "All", ""},
}};

std::uint32_t ReadWord(std::span<const std::uint8_t> Start, std::size_t At, bool Swapped) {
    return std::uint32_t{Start[InByteOrder(At, Swapped)]} << 8 |
           Start[InByteOrder(At + 1, Swapped)];
}

std::uint32_t ReadLong(std::span<const std::uint8_t> Start, std::size_t At, bool Swapped) {
    return ReadWord(Start, At, Swapped) << 16 | ReadWord(Start, At + 2, Swapped);
}

// The decimal value of Digits BCD digits, or nothing when one of them is not decimal.
std::optional<int> BcdValue(std::uint32_t Bcd, int Digits) {
    int Value = 0;
    for (int Shift = 4 * (Digits - 1); Shift >= 0; Shift -= 4) {
        const auto Digit = static_cast<int>((Bcd >> Shift) & 0xFu);
        if (Digit > 9) {
            return std::nullopt;
        }
        Value = Value * 10 + Digit;
    }
    return Value;
}

bool SameLetters(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (std::tolower(static_cast<unsigned char>(A[I])) !=
            std::tolower(static_cast<unsigned char>(B[I]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool HasEmuTosMarker(std::span<const std::uint8_t> Start) {
    constexpr std::array<std::uint8_t, 4> Marker{'E', 'T', 'O', 'S'};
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
    if (Start.size() < OsHeaderSize || !Order) {
        return std::nullopt;
    }
    const bool Swapped = *Order;
    return OsHeader{Swapped, static_cast<std::uint16_t>(ReadWord(Start, 0x02, Swapped)),
                    ReadLong(Start, 0x08, Swapped), ReadLong(Start, 0x18, Swapped),
                    static_cast<std::uint16_t>(ReadWord(Start, OsConfAt, Swapped))};
}

std::string VersionText(std::uint16_t Version) {
    return Format("%X.%02X", unsigned{Version} >> 8, unsigned{Version} & 0xFFu);
}

std::optional<std::string> DateText(std::uint32_t Date) {
    const std::optional<int> Month = BcdValue(Date >> 24, 2);
    const std::optional<int> Day = BcdValue(Date >> 16, 2);
    const std::optional<int> Year = BcdValue(Date, 4);
    if (!Month || !Day || !Year) {
        return std::nullopt;
    }
    const std::chrono::year_month_day Calendar{std::chrono::year(*Year),
                                               std::chrono::month(static_cast<unsigned>(*Month)),
                                               std::chrono::day(static_cast<unsigned>(*Day))};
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

// The second names that people type for a country, where they are unambiguous.
constexpr struct {
    const char* Name;
    int Number;
} CountryAliases[] = {
    {"usa", 0}, {"United States", 0}, {"gb", 3}, {"United Kingdom", 3}, {"Great Britain", 3}};

// Digits alone, without a sign or a leading zero ("0" itself aside).
bool IsPlainNumber(std::string_view Text) {
    return !Text.empty() && Text.size() <= 3 &&
           Text.find_first_not_of("0123456789") == std::string_view::npos &&
           (Text.size() == 1 || Text.front() != '0');
}

const Country* ParseCountry(std::string_view Text) {
    if (IsPlainNumber(Text)) {
        int Number = -1;
        std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        return FindCountry(Number);
    }
    for (const Country& Entry : CountryTable) {
        if (SameLetters(Text, Entry.Name) ||
            (*Entry.Code != '\0' && SameLetters(Text, Entry.Code))) {
            return &Entry;
        }
    }
    for (const auto& Alias : CountryAliases) {
        if (SameLetters(Text, Alias.Name)) {
            return FindCountry(Alias.Number);
        }
    }
    return nullptr;
}

std::string AcceptedCountries() {
    std::string List;
    for (const Country& Entry : CountryTable) {
        std::string Names = *Entry.Code == '\0' ? "" : std::string(Entry.Code) + ", ";
        Names += Entry.Name;
        for (const auto& Alias : CountryAliases) {
            if (Alias.Number == Entry.Number) {
                Names += std::string(", ") + Alias.Name;
            }
        }
        List += (List.empty() ? "" : "; ") + Names + " or " + std::to_string(Entry.Number);
    }
    return List;
}

std::optional<bool> ParseVideo(std::string_view Text) {
    for (const char* Pal : {"PAL", "50", "50Hz"}) {
        if (SameLetters(Text, Pal)) {
            return true;
        }
    }
    for (const char* Ntsc : {"NTSC", "60", "60Hz"}) {
        if (SameLetters(Text, Ntsc)) {
            return false;
        }
    }
    return std::nullopt;
}

std::uint16_t ChangedOsConf(std::uint16_t Conf, const OsConfChange& Change) {
    unsigned Changed = Conf;
    if (Change.Country) {
        Changed = (Changed & ~0xFEu) | (static_cast<unsigned>(*Change.Country) & 0x7Fu) << 1;
    }
    if (Change.Pal) {
        Changed = (Changed & ~1u) | (*Change.Pal ? 1u : 0u);
    }
    return static_cast<std::uint16_t>(Changed);
}

void StoreOsConf(std::span<std::uint8_t> Image, bool Swapped, std::uint16_t Conf) {
    const auto At = [&](std::size_t I) {
        return checked::Index(static_cast<std::int64_t>(InByteOrder(I, Swapped)), Image.size());
    };
    Image[At(OsConfAt)] = static_cast<std::uint8_t>(Conf >> 8);
    Image[At(OsConfAt + 1)] = static_cast<std::uint8_t>(Conf);
}

}  // namespace quorvex
