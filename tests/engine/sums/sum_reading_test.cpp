// The sums as they stand: read where the check reads them, and a size too small for a sum or
// beyond the bytes given refused before anything is read.
#include "engine/sums/sum_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/errors.h"
#include "testing/image_builder.h"

namespace quorvex {
namespace {

using test::Bytes;
using test::Layout;

TEST(SumReading, ReadsTheSumsOfEachRouteAsTheyStand) {
    // A right image's sums read right; a changed byte of lane 1 makes that lane's wrong alone.
    for (const std::size_t Lanes : {2u, 4u}) {
        Bytes Image = test::MakeImage({.Kind = Lanes == 2 ? Layout::TwoLane : Layout::FourLane});
        Image[1] ^= 0x01;
        const std::vector<SumReading> Sums = ReadLaneSums(Image, Lanes);
        ASSERT_EQ(Sums.size(), Lanes);
        for (std::size_t K = 0; K < Lanes; ++K) {
            EXPECT_EQ(Sums[K].Stored != Sums[K].Calculated, K == 1) << Lanes << " lanes, " << K;
        }
    }
    for (const bool Swapped : {false, true}) {
        const Bytes Image = test::MakeImage({.Kind = Layout::Tos4, .Swapped = Swapped});
        const SumReading Sum = ReadRegionSum(Image, 524288, Swapped);
        EXPECT_EQ(Sum.Stored, Sum.Calculated) << Swapped;
    }
}

TEST(SumReading, SizeBeyondTheBytesOrTooSmallForASumIsARangeError) {
    const Bytes Data(16);
    EXPECT_THROW(ReadRegionSum(Data, 18, false), RangeCheckError);
    EXPECT_THROW(ReadRegionSum(Data, 1, false), RangeCheckError);
    EXPECT_THROW(ReadRegionSum(Data, -2, false), RangeCheckError);
    EXPECT_THROW(ReadLaneSums(std::span(Data).first(4), 4), RangeCheckError);
    EXPECT_THROW(ReadLaneSums(Data, 3), RangeCheckError);
}

}  // namespace
}  // namespace quorvex
