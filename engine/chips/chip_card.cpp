/*
 * Builds the card that tells where each chip file of a split goes. ByteChipEntry places a
 * byte-wide chip on the bus, and MachinesOf maps a TOS version to the machines it runs on.
 * CardLines renders finished entries as text lines, and CardEntryJson renders one as JSON.
 * ByteChipEntry leaves File, Size and Fits empty, so callers fill them before rendering.
 */
#include "engine/chips/chip_card.h"

#include "engine/base/format.h"
#include "engine/base/image_sizes.h"
#include "engine/base/json_text.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/image/os_header.h"

namespace quorvex {

namespace {

// "27C010", "27C4096, 27C400 or 29F400".
std::string PartsText(const std::vector<std::string>& Parts) {
    std::string Text;
    for (std::size_t K = 0; K < Parts.size(); ++K) {
        // The first part gets no separator, the last " or " and the others ", ", so three parts
        // give "A, B or C"; an empty list gives "".
        Text += (K == 0 ? "" : K + 1 == Parts.size() ? " or " : ", ") + Parts[K];
    }
    return Text;
}

}  // namespace

CardEntry ByteChipEntry(std::size_t K, std::size_t Count) {
    // Indexed by K, so a four-chip entry needs K below 4.
    constexpr const char* FourLines[] = {"D31-D24", "D23-D16", "D15-D8", "D7-D0"};
    const std::string Name = ChipName(K, Count);
    const bool Even = K % 2 == 0;
    if (Count == 4) {
        // Chip K of four holds lane K, every fourth byte; K = 2 gives "D15-D8" and "bytes 2, 6,
        // 10, ...".
        return {"",
                0,
                {K},
                FourLines[K],
                Format("chip %s, bytes %d, %d, %d, ...", Name.c_str(), static_cast<int>(K),
                       static_cast<int>(K + 4), static_cast<int>(K + 8)),
                std::nullopt,
                {}};
    }
    std::string Place = "chip " + Name + (Even ? ", the even bytes" : ", the odd bytes");
    if (Count == SixChipCount) {
        // The ST's ROM at 0xFC0000, a pair to each 64 KB bank.
        const auto Bank = static_cast<unsigned>(K / 2);
        Place =
            Format("chip %s, bank %u (0x%06X to 0x%06X), the %s bytes", Name.c_str(), Bank,
                   0xFC0000u + 0x10000u * Bank, 0xFCFFFFu + 0x10000u * Bank, Even ? "even" : "odd");
    }
    // Even chips hold lane 0 on D15-D8 and odd chips lane 1 on D7-D0, whatever Count is besides
    // four.
    return {"", 0, {K % 2}, Even ? "D15-D8" : "D7-D0", Place, std::nullopt, {}};
}

Machines MachinesOf(std::uint16_t Version, bool StBook) {
    if (StBook) {
        return {{"ST-Book"}, ""};
    }
    const std::uint8_t Major = MajorVersionOf(Version);
    if (Major == 1) {
        // Within 1.x, versions up to 0x0104 are ST and Mega ST; only 0x0106 and 0x0162 are STE,
        // and any other 1.x gets empty Machines.
        if (Version <= 0x0104) {
            return {{"ST", "Mega ST"}, ""};
        }
        if (Version == 0x0106 || Version == 0x0162) {
            return {{"STE"}, ""};
        }
        return {};
    }
    // Only these two 2.x versions are named; any other 2.x falls through to the empty result.
    if (Version == 0x0205) {
        return {{"Mega STE"}, ""};
    }
    if (Version == 0x0206) {
        return {{"STE", "Mega STE"}, "an ST or Mega ST only with an adapter that decodes 0xE00000"};
    }
    if (Major == 3) {
        return {{"TT"}, ""};
    }
    if (Major == 4) {
        return {{"Falcon"}, ""};
    }
    return {};
}

std::string MachinesText(const Machines& For) {
    std::string Text = "the ";
    for (std::size_t K = 0; K < For.Names.size(); ++K) {
        Text += (K == 0 ? "" : K + 1 == For.Names.size() ? " and " : ", ") + For.Names[K];
    }
    return Text;
}

std::vector<std::string> CardLines(const std::vector<CardEntry>& Card, const Machines& For) {
    std::string Head = "Where each chip file goes";
    // Empty Names leaves the head without machines, since MachinesText would give just "the ".
    if (!For.Names.empty()) {
        Head += ", for " + MachinesText(For) + (For.Note.empty() ? "" : " (" + For.Note + ")");
    }
    std::vector<std::string> Lines{Head + ":"};
    for (const CardEntry& Entry : Card) {
        std::string Line = "  " + Entry.File + ": " + Entry.Place + ", on " + Entry.DataLines;
        // Only word-wide entries carry an Order; ByteChipEntry leaves it unset.
        if (Entry.Order) {
            Line += Format(", in %s order (%s byte first)", WordOrderName(*Entry.Order),
                           *Entry.Order == WordOrder::HighLow ? "high" : "low");
        }
        if (!Entry.Fits.empty()) {
            Line += "; fits a " + PartsText(Entry.Fits);
        }
        Lines.push_back(Line + ".");
    }
    return Lines;
}

std::string CardEntryJson(const CardEntry& Entry) {
    std::string Json = "{\"file\":";
    Json += JsonString(Entry.File);
    Json += Format(",\"size\":%lld,\"lanes\":[", static_cast<long long>(Entry.Size));
    for (std::size_t K = 0; K < Entry.Lanes.size(); ++K) {
        Json += Format("%s%d", K == 0 ? "" : ",", static_cast<int>(Entry.Lanes[K]));
    }
    Json += "],\"data_lines\":";
    Json += JsonString(Entry.DataLines);
    Json += ",\"byte_order\":";
    // An entry without an Order writes JSON null here rather than a string.
    Json += Entry.Order ? JsonString(WordOrderWord(*Entry.Order)) : std::string("null");
    Json += ",\"fits\":[";
    for (std::size_t K = 0; K < Entry.Fits.size(); ++K) {
        Json += K == 0 ? "" : ",";
        Json += JsonString(Entry.Fits[K]);
    }
    return Json + "]}";
}

}  // namespace quorvex
