// The OS header at the start of a TOS ROM: version, base address, build date and the
// configuration word that holds the country and the video standard. Its words are read in the
// machine's byte order, so a byte-swapped file is read through its swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

struct OsHeader {
    bool Swapped;           // the file holds the header with its byte pairs exchanged
    std::uint16_t Version;  // os_version, BCD: 0x0206 is 2.06
    std::uint32_t Base;     // os_beg, the address the ROM is mapped at
    std::uint32_t Date;     // os_date, BCD MMDDYYYY: 0x11141991 is 1991-11-14
    std::uint16_t Conf;     // os_conf: bit 0 PAL, bits 1 to 7 the country, bits 8 to 15 kept
};

// The major and the minor version of os_version, each byte a plain number as the route takes
// it: 2 and 6 for 0x0206.
constexpr std::uint8_t MajorVersionOf(std::uint16_t Version) {
    return static_cast<std::uint8_t>(Version >> 8);
}
constexpr std::uint8_t MinorVersionOf(std::uint16_t Version) {
    return static_cast<std::uint8_t>(Version);
}

// The bytes of the file that hold os_conf; a change of country or video only ever changes the
// word's low byte, which is one byte of the file.
inline constexpr std::size_t OsConfAt = 0x1C;
// Where in a header stands os_conf's low byte, the one that a change writes: a byte-swapped
// file holds it first.
constexpr std::size_t OsConfLowByteAt(bool Swapped) {
    return Swapped ? OsConfAt : OsConfAt + 1;
}
// How many bytes of the file's start ReadOsHeader needs.
inline constexpr std::size_t OsHeaderSize = 0x1E;

// Where an EmuTOS image carries "ETOS"; such an image has no control sum.
inline constexpr std::size_t EmuTosMarkerAt = 44;

// Whether Start (the file's first bytes) carries the EmuTOS marker; false when it is shorter.
bool HasEmuTosMarker(std::span<const std::uint8_t> Start);

// The byte order that a file's first two bytes show: 60 2E in the machine's order, 2E 60
// byte-swapped; nothing for any other start (no TOS image).
std::optional<bool> StartsSwapped(std::span<const std::uint8_t> Start);

// The header of Start (the file's first bytes), or nothing when there are fewer than
// OsHeaderSize of them or they start neither 60 2E (normal byte order) nor 2E 60 (swapped).
std::optional<OsHeader> ReadOsHeader(std::span<const std::uint8_t> Start);

// The version as its BCD digits show it: "2.06", "4.92" (non-decimal digits show as hex).
std::string VersionText(std::uint16_t Version);

// "1991-11-14", or nothing when Date is not a BCD date that a calendar holds.
std::optional<std::string> DateText(std::uint32_t Date);

struct Country {
    int Number;          // bits 1 to 7 of os_conf
    const char* Name;    // "Germany"
    const char* Code;    // "de"; empty for All, which has none
    const char* Others;  // the other names people type, ", " between them: "deu, ger, German"
};

// Every country the header can name, in the order of their numbers.
std::span<const Country> Countries();

// The country of a number, or nothing when no country has it.
const Country* FindCountry(int Number);

// Every word that names Entry: its code, its name and its other names.
std::vector<std::string> CountryWords(const Country& Entry);

// The country that Text names: one of its words, in any letter case and with or without the
// blanks, hyphens and dots between its parts ("west-germany", "U.K."), or its number in
// decimal digits, leading zeros taken ("01"); nothing when none does.
const Country* ParseCountry(std::string_view Text);

// The numbers that countries have, as a reader takes them in: "0 to 16 or 127".
std::string CountryNumbers();

// What ParseCountry takes, for the refusal of a value it does not: "us, USA or 0; de, Germany
// or 1; ...", and a word on the other names.
std::string AcceptedCountries();

// "PAL", "50", "50Hz", "50 Hz" or "PAL50" (true), "NTSC", "60", "60Hz", "60 Hz" or "NTSC60"
// (false), as ParseCountry compares its words; nothing for anything else.
std::optional<bool> ParseVideo(std::string_view Text);

// Every word that ParseVideo takes, PAL's first.
std::vector<std::string> VideoWords();

inline constexpr const char* AcceptedVideo =
    "PAL (or 50, 50Hz, \"50 Hz\", PAL50) or NTSC (or 60, 60Hz, \"60 Hz\", NTSC60)";

inline int CountryOf(std::uint16_t Conf) {
    return (Conf >> 1) & 0x7F;
}
inline bool IsPal(std::uint16_t Conf) {
    return (Conf & 1u) != 0;
}
inline const char* VideoName(bool Pal) {
    return Pal ? "PAL" : "NTSC";
}

// What to change in os_conf; what is not given stays.
struct OsConfChange {
    std::optional<int> Country;  // a number of Countries()
    std::optional<bool> Pal;
};

// Conf with Change applied; bits 8 to 15 stay as they are.
std::uint16_t ChangedOsConf(std::uint16_t Conf, const OsConfChange& Change);

// Stores Conf as os_conf in Image (the file's bytes, at least OsHeaderSize of them), in the
// file's own byte order.
void StoreOsConf(std::span<std::uint8_t> Image, bool Swapped, std::uint16_t Conf);

}  // namespace quorvex
