/*
 * Parses the table of published TOS releases, built into the program as tab-separated text, and
 * finds the row that a file's bytes match. ParseReleaseTable turns each data line into a
 * PublishedPart through Fields and ParseRow. PublishedReleases parses the built-in text once and
 * keeps the result. FindPublished and FindPublishedImage match by size, CRC-32 and SHA-1, while
 * ReleaseName and IsPublishedVersion turn rows into names and version checks.
 */
#include "engine/image/published_releases.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/crc/crc32.h"
#include "engine/crc/sha1.h"
#include "engine/image/os_header.h"

namespace quorvex {

// The table's text, made from resources/published-releases.tsv by the build.
extern const char PublishedReleaseTsv[];

namespace {

std::vector<std::string_view> Fields(std::string_view Line) {
    std::vector<std::string_view> Parts;
    for (std::size_t Start = 0;;) {
        const std::size_t Tab = Line.find('\t', Start);
        // With no further tab, npos minus Start still takes the rest of the line. So a line
        // without a tab is one field, and a trailing tab adds an empty one.
        Parts.push_back(Line.substr(Start, Tab - Start));
        if (Tab == std::string_view::npos) {
            return Parts;
        }
        Start = Tab + 1;
    }
}

template <typename Number>
bool ReadNumber(std::string_view Text, Number& Into, int Base) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Into, Base);
    // The number must fill the whole field, so "12x" fails, and so does an empty field.
    return Error == std::errc() && End == Text.data() + Text.size() && !Text.empty();
}

bool IsHex(std::string_view Text, std::size_t Length) {
    // Only lowercase hex of the exact length passes, which from_chars alone would not require,
    // since it accepts capitals too.
    return Text.size() == Length &&
           Text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

PublishedPart ParseRow(std::string_view Line, int LineNumber) {
    const std::vector<std::string_view> Parts = Fields(Line);
    PublishedPart Row{};
    // A row needs six fields: release, country, part, size in decimal above 0, the CRC-32 as 8 hex
    // digits and the SHA-1 as 40. Any other line throws, naming its line number.
    if (Parts.size() != 6 || Parts[0].empty() || Parts[1].empty() || Parts[2].empty() ||
        !ReadNumber(Parts[3], Row.Size, 10) || Row.Size <= 0 || !IsHex(Parts[4], 8) ||
        !ReadNumber(Parts[4], Row.Crc32, 16) || !IsHex(Parts[5], 40)) {
        throw ImageError(Format("Line %d of the release table is no row of it.", LineNumber));
    }
    Row.Release = Parts[0];
    Row.Country = Parts[1];
    Row.Part = Parts[2];
    // The SHA-1 stays text and is later compared as text with the result of Sha1Hex.
    Row.Sha1 = Parts[5];
    return Row;
}

}  // namespace

ReleaseTable ParseReleaseTable(std::string_view Tsv) {
    ReleaseTable Table;
    int LineNumber = 0;
    for (std::size_t Start = 0; Start < Tsv.size();) {
        // The last line needs no closing '\n'; min keeps End within the text.
        const std::size_t End = std::min(Tsv.find('\n', Start), Tsv.size());
        const std::string_view Line = Tsv.substr(Start, End - Start);
        ++LineNumber;
        // Empty lines and lines starting with '#' are skipped but still counted, so the number in
        // an error is the line's number in the text.
        if (!Line.empty() && Line.front() != '#') {
            Table.push_back(ParseRow(Line, LineNumber));
        }
        Start = End + 1;
    }
    return Table;
}

const ReleaseTable& PublishedReleases() {
    // The text is parsed on the first call only; a bad row throws from that call.
    static const ReleaseTable Table = ParseReleaseTable(PublishedReleaseTsv);
    return Table;
}

// The CRC-32 first, which is quick: the SHA-1 only for a file whose size and CRC-32 a row has.
const PublishedPart* FindPublished(std::span<const std::uint8_t> Bytes, const ReleaseTable& Table) {
    const auto Size = static_cast<std::int64_t>(Bytes.size());
    if (std::none_of(Table.begin(), Table.end(),
                     [Size](const PublishedPart& Row) { return Row.Size == Size; })) {
        return nullptr;  // no hash for a size that no row has
    }
    const std::uint32_t Crc = Crc32(Bytes);
    std::string Sha1;
    for (const PublishedPart& Row : Table) {
        if (Row.Size != Size || Row.Crc32 != Crc) {
            continue;
        }
        // The SHA-1 is computed at most once and reused for any later row with the same size and
        // CRC.
        if (Sha1.empty()) {
            Sha1 = Sha1Hex(Bytes);
        }
        // The first row whose size, CRC-32 and SHA-1 all match is returned.
        if (Row.Sha1 == Sha1) {
            return &Row;
        }
    }
    return nullptr;
}

const PublishedPart* FindPublishedImage(std::span<const std::uint8_t> File, bool Swapped,
                                        const ReleaseTable& Table) {
    if (!Swapped) {
        return FindPublished(File, Table);
    }
    // A swapped file is matched through a copy put through SwapBytePairs; File itself is const and
    // stays as it is.
    std::vector<std::uint8_t> Machine(File.begin(), File.end());
    SwapBytePairs(Machine);
    return FindPublished(Machine, Table);
}

std::string ReleaseName(const PublishedPart& Part) {
    std::string Name = Part.Release;
    // A country of "?" and a part of "image" are not shown, so such a row gives just its release
    // name. Any other part, say "x", adds ", chip x".
    if (Part.Country != "?") {
        Name += " (" + Part.Country + ")";
    }
    if (Part.Part != "image") {
        Name += ", chip " + Part.Part;
    }
    return Name;
}

bool IsPublishedVersion(std::uint16_t Version, std::string_view Country,
                        const ReleaseTable& Table) {
    // A release is found only if its name reads "TOS " followed by the VersionText form, such as
    // "TOS 2.06".
    const std::string Release = "TOS " + VersionText(Version);
    return std::any_of(Table.begin(), Table.end(), [&](const PublishedPart& Row) {
        // Only whole-image rows count, and a row whose country is "?" matches any Country.
        return Row.Part == "image" && Row.Release == Release &&
               (Row.Country == Country || Row.Country == "?");
    });
}

}  // namespace quorvex
