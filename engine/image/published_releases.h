// The published TOS release images and chips that circulate, known by their hashes, so that an
// image or a dump can be named as the release it is, or told apart from every release.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

struct PublishedPart {
    std::string Release;  // "TOS 2.06", "TOS 1.0 (release unknown)"
    std::string Country;  // the OS header's short code, "?" where unknown
    std::string Part;     // "image", or the chip's place: "hi", "lo", "hi0" to "lo2"
    std::int64_t Size;
    std::uint32_t Crc32;
    std::string Sha1;  // 40 lower-case hexadecimal digits
};

using ReleaseTable = std::vector<PublishedPart>;

// The rows of Tsv: lines of release, country, part, size, CRC-32 and SHA-1 (hexadecimal),
// separated by tabs; "#" begins a comment line. Raises ImageError naming the line of a row that
// does not parse.
ReleaseTable ParseReleaseTable(std::string_view Tsv);

// The table that the program carries (resources/published-releases.tsv).
const ReleaseTable& PublishedReleases();

// The row of Table for Bytes, which are in the machine's byte order; nullptr when none has
// their size and hashes.
const PublishedPart* FindPublished(std::span<const std::uint8_t> Bytes, const ReleaseTable& Table);

// The same for the bytes of an image file: Swapped when its byte pairs stand exchanged, so
// that a byte-swapped copy is named too.
const PublishedPart* FindPublishedImage(std::span<const std::uint8_t> File, bool Swapped,
                                        const ReleaseTable& Table);

// "TOS 2.06 (uk)", "TOS 4.04", and for a chip "TOS 2.05 (us), chip lo".
std::string ReleaseName(const PublishedPart& Part);

// Whether Table has an image of Version (as the header holds it: 0x0206 for 2.06) for the
// country with the short code Country.
bool IsPublishedVersion(std::uint16_t Version, std::string_view Country, const ReleaseTable& Table);

// The line that an image of a published version and country whose hashes match no release gets.
inline constexpr const char* UnpublishedText =
    "not a published image (changed, or a dump with errors)";

}  // namespace quorvex
