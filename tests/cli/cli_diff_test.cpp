// --diff: generated patches in every lane of every kind of image, each naming the chips to burn
// again; header fields and sums; two read-backs of one chip told by their bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/format.h"
#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/json_reader.h"
#include "testing/temp_files.h"
#include "tests/cli/cli_run.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

// "burn chip 2 again; chips 0, 1 and 3 are unchanged".
std::string BurnAgain(std::size_t Changed, std::size_t Count) {
    // Lists every chip but Changed in ascending order: the first bare, the last of several after "
    // and ", the rest after commas. With Changed 2 of 4, K takes 0, 1 and 3 while Told reaches 1,
    // 2 and 3, giving "0, 1 and 3"; Told + 1 == Count marks the last because Count - 1 chips are
    // listed.
    std::string Others;
    for (std::size_t K = 0, Told = 0; K < Count; ++K) {
        if (K != Changed) {
            ++Told;
            Others += (Told == 1 ? "" : Told + 1 == Count ? " and " : ", ") + ChipName(K, Count);
        }
    }
    // With two chips only one other is listed, so the singular "chip ... is" is used; otherwise
    // "chips ... are".
    return "burn chip " + ChipName(Changed, Count) + " again; " +
           (Count == 2 ? "chip " + Others + " is" : "chips " + Others + " are") + " unchanged";
}

// A byte changed in each chip in turn, of each kind of image; an interleaved image is repaired
// after it, so that its chip's sum changes too and no other chip does.
TEST(Diff, APatchInEachLaneNamesItsChipAlone) {
    // Count is the number of chips each image is taken as; the TOS 4.x rows give it through
    // --lanes, the others through the image's own layout.
    const struct {
        const char* Name;
        test::ImageSpec Spec;
        std::size_t Count;
        const char* Lanes;  // --lanes, or nullptr for the image's own chips
    } Kinds[] = {
        {"TOS 2.x", {.Kind = Layout::TwoLane}, 2, nullptr},
        {"TOS 2.x byte-swapped", {.Kind = Layout::TwoLane, .Swapped = true}, 2, nullptr},
        {"TOS 3.x", {.Kind = Layout::FourLane}, 4, nullptr},
        {"TOS 4.x in 2", {.Kind = Layout::Tos4}, 2, "2"},
        {"TOS 4.x in 4", {.Kind = Layout::Tos4}, 4, "4"},
    };
    const test::TempDir Dir;
    for (const auto& Kind : Kinds) {
        const Bytes Old = test::MakeImage(Kind.Spec);
        const std::string OldPath = test::WriteImage(Dir, "old.img", Old);
        // Only images taken by their own chips are repaired after the patch; the --lanes rows are
        // diffed as patched.
        const bool Interleaved = Kind.Lanes == nullptr;
        for (std::size_t Lane = 0; Lane < Kind.Count; ++Lane) {
            SCOPED_TRACE(std::string(Kind.Name) + ", chip " + ChipName(Lane, Kind.Count));
            Bytes New = Old;
            // A multiple of Count plus Lane, 0x4002 for lane 2 of four, so the patched byte falls
            // in chip Lane. Offset, from InByteOrder with the row's Swapped flag, is the one
            // position changed and the one the diff must report.
            const std::size_t Machine = 0x1000 * Kind.Count + Lane;
            const std::size_t Offset = InByteOrder(Machine, Kind.Spec.Swapped);
            New[Offset] ^= 0x5A;
            const std::string NewPath = test::WriteImage(Dir, "new.img", New);
            if (Interleaved) {
                // A run with only the path rewrites the new image's wrong sums in place, which is
                // what moves the patched chip's sum.
                ASSERT_EQ(test::RunCli({"--quiet", NewPath}).Status, 0);
            }
            std::vector<std::string> Args{"--diff", OldPath, NewPath};
            if (!Interleaved) {
                Args.insert(Args.end(), {"--lanes", Kind.Lanes});
            }
            const test::CliRun Log = test::RunCli(Args);
            // Status 1 marks images that differ; an identical pair ends with 0, as a later test
            // shows.
            EXPECT_EQ(Log.Status, 1);
            EXPECT_NE(Log.Out.find("Chips: " + BurnAgain(Lane, Kind.Count) + ".\n"),
                      std::string::npos)
                << Log.Out;
            EXPECT_NE(Log.Out.find(Format("  at 0x%05X: 1 byte\n", static_cast<unsigned>(Offset))),
                      std::string::npos)
                << Log.Out;
            // Only the patched chip's sum changes, and only where the chip carries one.
            const std::size_t Sum = Log.Out.find("Sum of chip ");
            EXPECT_EQ(Sum == std::string::npos, !Interleaved);
            if (Interleaved) {
                // The first "Sum of chip" line must be the patched chip's, and no second one may
                // follow it.
                EXPECT_EQ(Log.Out.find("Sum of chip " + ChipName(Lane, Kind.Count) + ":"), Sum);
                EXPECT_EQ(Log.Out.find("Sum of chip ", Sum + 1), std::string::npos);
            }

            // The same arguments with --json placed right after --diff; the first line of output
            // is parsed as the diff object.
            Args.insert(Args.begin() + 1, "--json");
            const test::CliRun Json = test::RunCli(Args);
            EXPECT_EQ(Json.Status, 1);
            const test::JsonValue Diff = test::ParseJson(Json.Out.substr(0, Json.Out.find('\n')));
            EXPECT_EQ(Diff.Keys, (std::vector<std::string>{"old", "new", "same", "runs", "header",
                                                           "sums", "chips", "bits"}));
            EXPECT_FALSE(Diff["same"].Bool);
            EXPECT_EQ(Diff["runs"].Items[0]["offset"].Number, static_cast<double>(Offset));
            ASSERT_EQ(Diff["chips"].Items.size(), Kind.Count);
            for (std::size_t K = 0; K < Kind.Count; ++K) {
                const test::JsonValue& Chip = Diff["chips"].Items[K];
                EXPECT_EQ(Chip["chip"].Text, ChipName(K, Kind.Count));
                EXPECT_EQ(Chip["differs"].Bool, K == Lane);
                // Only the patched chip differs: by one byte for a --lanes row, by three for an
                // interleaved one, whose repair also rewrote bytes of that chip's sum.
                EXPECT_EQ(Chip["bytes"].Number, K != Lane ? 0 : Interleaved ? 3 : 1);
            }
        }
    }
}

// A TOS 4.x image with default header fields is diffed against an identical copy; then the copy's
// country and video are changed in place, and the diff must name exactly those two fields.
TEST(Diff, HeaderFieldsAndSumsThatDifferAreNamedAndTheSameIsSame) {
    const test::TempDir Dir;
    const Bytes Old = test::MakeImage({.Kind = Layout::Tos4, .Header = test::HeaderFields{}});
    const std::string OldPath = test::WriteImage(Dir, "old.img", Old);
    const std::string NewPath = test::WriteImage(Dir, "new.img", Old);
    const test::CliRun Same = test::RunCli({"--diff", "--brief", OldPath, NewPath});
    EXPECT_EQ(Same.Status, 0);
    // With --brief an identical pair gives one line ending in "same", with status 0.
    EXPECT_EQ(Same.Out, OldPath + " -> " + NewPath + ": same\n");
    ASSERT_EQ(
        test::RunCli({"--quiet", "--set-country", "gb", "--set-video", "NTSC", NewPath}).Status, 0);
    const test::CliRun Json = test::RunCli({"--diff", "--json", OldPath, NewPath});
    const test::JsonValue Diff = test::ParseJson(Json.Out.substr(0, Json.Out.find('\n')));
    ASSERT_EQ(Diff["header"].Items.size(), 2u) << Json.Out;
    EXPECT_EQ(Diff["header"].Items[0]["field"].Text, "country");
    EXPECT_EQ(Diff["header"].Items[0]["old"].Text, "de");
    // The country was given as gb but is reported as uk; the HeaderFields defaults read as de and
    // PAL.
    EXPECT_EQ(Diff["header"].Items[0]["new"].Text, "uk");
    EXPECT_EQ(Diff["header"].Items[1]["field"].Text, "video");
    EXPECT_EQ(Diff["header"].Items[1]["old"].Text, "PAL");
    EXPECT_EQ(Diff["header"].Items[1]["new"].Text, "NTSC");
    ASSERT_EQ(Diff["sums"].Items.size(), 1u);
    // The one changed sum has a null lane rather than a chip's lane.
    EXPECT_TRUE(Diff["sums"].Items[0]["lane"].IsNull());
    EXPECT_TRUE(Diff["chips"].Items.empty());  // a region's image has no chips of its own
    const test::CliRun Log = test::RunCli({"--diff", OldPath, NewPath});
    EXPECT_NE(Log.Out.find("Video: PAL in " + OldPath + ", NTSC in " + NewPath + ".\n"),
              std::string::npos)
        << Log.Out;
}

// Two read-backs of one chip: a bit that reads either way is named, as the quote has it; two
// chips that differ in whole bytes name no bit. A longer file differs in its extra bytes.
TEST(Diff, TwoReadBacksOfOneChipNameTheBitsThatReadDifferently) {
    const test::TempDir Dir;
    // Old is chip 1 of a two-chip split with bit 3 at 0x1234 forced on; New clears only that bit,
    // so the files differ in a single bit of a single byte.
    Bytes Old = SplitChips(test::MakeImage({.Kind = Layout::TwoLane}), 2)[1];
    Old[0x1234] |= 0x08;
    Bytes New = Old;
    New[0x1234] &= static_cast<std::uint8_t>(~0x08);
    const std::string OldPath = test::WriteImage(Dir, "a_lo.bin", Old);
    const std::string NewPath = test::WriteImage(Dir, "b_lo.bin", New);
    const std::string Bit =
        "bit 3 at 0x1234 reads 1 in one and 0 in the other: a weak cell or a loose contact";
    const test::CliRun Log = test::RunCli({"--diff", OldPath, NewPath});
    EXPECT_EQ(Log.Status, 1);
    EXPECT_NE(Log.Out.find("  " + Bit + ".\n"), std::string::npos) << Log.Out;
    // Comparing two chip files names no chips to burn again.
    EXPECT_EQ(Log.Out.find("Chips:"), std::string::npos);
    // In --brief the bit sentence closes the one summary line, after the counts of bytes and runs.
    EXPECT_EQ(test::RunCli({"--diff", "--brief", OldPath, NewPath}).Out,
              OldPath + " -> " + NewPath + ": differs: 1 byte in 1 run; " + Bit + "\n");
    const test::CliRun Json = test::RunCli({"--diff", "--json", OldPath, NewPath});
    const test::JsonValue Diff = test::ParseJson(Json.Out.substr(0, Json.Out.find('\n')));
    ASSERT_EQ(Diff["bits"].Items.size(), 1u);
    EXPECT_EQ(Diff["bits"].Items[0]["offset"].Number, 0x1234);
    EXPECT_EQ(Diff["bits"].Items[0]["bit"].Number, 3);
    // old is 1 because the bit was set in Old and cleared in New.
    EXPECT_EQ(Diff["bits"].Items[0]["old"].Number, 1);

    New[0x2000] ^= 0x11;  // two bits in one byte: no weak cell
    const test::CliRun TwoBits =
        test::RunCli({"--diff", OldPath, test::WriteImage(Dir, "b_lo.bin", New)});
    // 0x1234 still differs in one bit, yet once another byte differs in two bits, no bit is named
    // at all.
    EXPECT_EQ(TwoBits.Out.find("bit "), std::string::npos) << TwoBits.Out;
    // The extra byte lies past the end of Old, a 131072-byte chip, so it is reported as a one-byte
    // run at 0x20000.
    New.push_back(0xFF);
    const test::CliRun Longer =
        test::RunCli({"--diff", OldPath, test::WriteImage(Dir, "b_lo.bin", New)});
    EXPECT_NE(Longer.Out.find("  at 0x20000: 1 byte\n"), std::string::npos) << Longer.Out;
}

TEST(Diff, WhatCannotBeReadIsAnErrorAsJsonToo) {
    const test::TempDir Dir;
    const std::string Old = test::WriteImage(Dir, "old.img", test::MakeImage({}));
    // Status 2 means an input could not be read: either a single path was given, or the second
    // path does not exist.
    EXPECT_EQ(test::RunCli({"--diff", Old}).Status, 2);
    EXPECT_EQ(test::RunCli({"--diff", Old, Dir.File("gone.img")}).Status, 2);
    // Even then --json prints one object, holding only the file and the error.
    const test::CliRun Json = test::RunCli({"--diff", "--json", Old, Dir.File("gone.img")});
    EXPECT_EQ(Json.Status, 2);
    EXPECT_EQ(test::ParseJson(Json.Out.substr(0, Json.Out.find('\n'))).Keys,
              (std::vector<std::string>{"file", "error"}));
}

}  // namespace
}  // namespace quorvex
