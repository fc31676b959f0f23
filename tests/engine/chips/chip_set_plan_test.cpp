// How files given together are planned: names are a hint to the lanes, and where they tell
// nothing, what the files' first bytes and sizes show decides, as the command line is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/chips/chip_set_plan.h"

namespace quorvex {
namespace {

// These are file sizes in bytes, 128 KB and 256 KB.
constexpr std::int64_t K128 = 131072, K256 = 262144;

TEST(PlanChecks, NamesHintAndFirstBytesTellChipsFromImages) {
    // For each file, true means its first bytes begin an image, false means they do not, and
    // nullopt means they were not read. An empty Starts gives no such facts at all.
    const std::optional<bool> Image = true, Chip = false, Unknown = std::nullopt;
    const struct {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<std::int64_t> Sizes;
        ImageStarts Starts;
        std::vector<std::vector<std::size_t>> Checks;  // the files of each check
        bool Verify;
        std::string Taken;  // of the first check
    } Rows[] = {
        {"chips named as chips, in the order of their names",
         {"x_lo.bin", "x_hi.bin"},
         {K128, K128},
         {},
         {{1, 0}},
         false,
         "Taken as the chips of one image, in the order of their names: x_hi.bin as HI, "
         "x_lo.bin as LO."},
        {"a larger EPROM's chips that no name tells, none starting as an image",
         {"b.bin", "a.bin"},
         {K256, K256},
         {Chip, Chip},
         {{0, 1}},
         false,
         "Taken as the chips of one image, in the order given (their names tell no chip): b.bin "
         "as HI, a.bin as LO."},
        {"the same, their first bytes unread: two images",
         {"b.bin", "a.bin"},
         {K256, K256},
         {Unknown, Unknown},
         {{0}, {1}},
         false,
         ""},
        {"one of them an image: two images",
         {"b.bin", "a.bin"},
         {K256, K256},
         {Chip, Image},
         {{0}, {1}},
         false,
         ""},
        {"an image with read-backs of its size that no name tells",
         {"r1.bin", "tos.img", "r2.bin"},
         {K256, K256, K256},
         {Chip, Image, Chip},
         {{1, 0, 2}},
         true,
         "Taken as the chips read back from tos.img, in the order given (their names tell no "
         "chip): r1.bin as HI, r2.bin as LO."},
        {"three images",
         {"a.img", "b.img", "c.img"},
         {K256, K256, K256},
         {Image, Image, Image},
         {{0}, {1}, {2}},
         false,
         ""},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // Each check lists file indices in lane order. In the first row, x_hi.bin (index 1) comes
        // before x_lo.bin (index 0), so HI leads whatever the given order. In the read-back row
        // the image, index 1, comes first.
        const std::vector<PlannedCheck> Plan = PlanChecks(Row.Names, Row.Sizes, Row.Starts);
        ASSERT_EQ(Plan.size(), Row.Checks.size());
        for (std::size_t K = 0; K < Plan.size(); ++K) {
            EXPECT_EQ(Plan[K].Files, Row.Checks[K]);
        }
        // Verify and Taken are compared for the first check only. Rows split into single-file
        // checks expect an empty Taken.
        EXPECT_EQ(Plan[0].Verify, Row.Verify);
        EXPECT_EQ(Plan[0].Taken, Row.Taken);
    }
}

}  // namespace
}  // namespace quorvex
