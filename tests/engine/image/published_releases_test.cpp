// The release table the program carries, and the lookup of an image or a chip in a table.
#include "engine/image/published_releases.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/base/format.h"
#include "engine/crc/crc32.h"
#include "engine/crc/sha1.h"
#include "engine/report/image_info.h"
#include "engine/report/info_block.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"

namespace quorvex {
namespace {

using test::Bytes;

// Copies the characters of Text as bytes, with no terminator, so "abc" gives three bytes.
Bytes Ascii(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

// Builds a one-row table that lists File as the "image" part of Release for Country, so the
// lookups below can be tested against a synthetic image rather than a carried release.
ReleaseTable TableOf(const std::string& Release, const std::string& Country,
                     const test::Bytes& File) {
    // The row is tab-separated: release, country, part, byte size, the CRC-32 as eight lowercase
    // hex digits, then the SHA-1 in hex. A 262144-byte file gives "TOS
    // 2.06\tuk\timage\t262144\t<crc>\t<sha1>\n".
    return ParseReleaseTable(Release + "\t" + Country + "\timage\t" + std::to_string(File.size()) +
                             "\t" + Format("%08x", unsigned{Crc32(File)}) + "\t" + Sha1Hex(File) +
                             "\n");
}

// The published test vectors: empty, one block, and the padding that needs a second block.
TEST(Hashes, KnownValues) {
    EXPECT_EQ(Sha1Hex({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex(Ascii("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(Ascii("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Crc32(Ascii("123456789")), 0xCBF43926u);
}

// Checks the shape of each row of the carried table rather than its values; SCOPED_TRACE names the
// failing row.
TEST(PublishedReleases, EveryRowOfTheCarriedTableParses) {
    const ReleaseTable& Table = PublishedReleases();
    ASSERT_GT(Table.size(), 60u);
    for (const PublishedPart& Row : Table) {
        SCOPED_TRACE(ReleaseName(Row));
        EXPECT_EQ(Row.Sha1.size(), 40u);
        EXPECT_TRUE(Row.Release.starts_with("TOS "));
        // Rows whose part is "image" must have one of four sizes; every other part must have one
        // of two smaller sizes.
        if (Row.Part == "image") {
            EXPECT_TRUE(Row.Size == 196608 || Row.Size == 262144 || Row.Size == 524288 ||
                        Row.Size == 512788);
        } else {
            EXPECT_TRUE(Row.Size == 32768 || Row.Size == 131072);
        }
    }
    EXPECT_EQ(test::ErrorMessage([] { ParseReleaseTable("# a comment\nTOS 2.06\tuk\timage\n"); }),
              "Line 2 of the release table is no row of it.");
}

TEST(PublishedReleases, AnImageIsFoundInEitherByteOrderAndAChangedOneIsNot) {
    const Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane, .Minor = 6});
    const ReleaseTable Table = TableOf("TOS 2.06", "uk", Image);
    // FindPublished returns a pointer into Table, so the same row can be compared by address
    // below.
    const PublishedPart* Found = FindPublished(Image, Table);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(ReleaseName(*Found), "TOS 2.06 (uk)");
    Bytes Swapped = Image;
    test::SwapPairs(Swapped);
    // The byte-swapped copy must resolve to the very same row.
    EXPECT_EQ(FindPublishedImage(Swapped, true, Table), Found);
    Bytes Changed = Image;
    // Flipping one bit makes the file hash differently, so no row matches it.
    Changed[1000] ^= 1;
    EXPECT_EQ(FindPublished(Changed, Table), nullptr);
    // This matches only on version and country, not on hashes: 0x0206 with "uk" is the row's
    // release, and "de" is not.
    EXPECT_TRUE(IsPublishedVersion(0x0206, "uk", Table));
    EXPECT_FALSE(IsPublishedVersion(0x0206, "de", Table));
}

// The report names the release of an image in either byte order, says when a published
// version and country's image is none of them, and names a published image of a size that no
// ROM has in its refusal.
TEST(PublishedReleases, TheReportNamesTheRelease) {
    const test::Bytes Image = test::MakeImage(
        {.Kind = test::Layout::TwoLane, .Minor = 6, .Header = test::HeaderFields{.Conf = 0x0006}});
    const ReleaseTable Table = TableOf("TOS 2.06", "uk", Image);
    // The file name does not take part in finding the release, so "a.img" and "b.img" get the same
    // answer.
    EXPECT_EQ(DescribeImage("a.img", Image, Reading::FromBytes, Table).Release, "TOS 2.06 (uk)");
    test::Bytes Swapped = Image;
    test::SwapPairs(Swapped);
    EXPECT_EQ(DescribeImage("b.img", Swapped, Reading::FromBytes, Table).Release, "TOS 2.06 (uk)");
    test::Bytes Patched = Image;
    // One flipped bit leaves the version and country intact but breaks the hashes. The image
    // therefore claims a published release that its bytes are not, which sets Unpublished.
    Patched[5000] ^= 0x10;
    const ImageInfo Other = DescribeImage("c.img", Patched, Reading::FromBytes, Table);
    EXPECT_EQ(Other.Release, std::nullopt);
    EXPECT_TRUE(Other.Unpublished);
    EXPECT_NE(InfoBlock(Other).find("\nRelease: not a published image (changed, or a dump with "
                                    "errors)\n"),
              std::string::npos);

    // A 512788-byte file, the size that the refusal message names as the published TOS 4.92 image,
    // is not one of the supported image sizes.
    const test::Bytes Odd = test::MakeRaw(512788, {0x60, 0x2E, 0x04, 0x92});
    const ImageInfo Refused =
        DescribeImage("tos492.img", Odd, Reading::FromBytes, TableOf("TOS 4.92", "?", Odd));
    // Even though it is in the table, the size check refuses it, and the message then names the
    // release it matched.
    EXPECT_EQ(Refused.Status, Verdict::Refused);
    EXPECT_EQ(Refused.Why.Message,
              "Unsupported file size. Only 512 KB and 256 KB images are supported. This is the "
              "published TOS 4.92 image; it is 512788 bytes, not a ROM image.");
}

}  // namespace
}  // namespace quorvex
