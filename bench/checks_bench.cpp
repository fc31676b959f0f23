// Throughput of the CRC passes of each route and of a whole check per layout, in memory.
#include <benchmark/benchmark.h>

#include "engine/chips.h"
#include "engine/crc16.h"
#include "engine/memory_stream.h"
#include "engine/process.h"
#include "testing/image_builder.h"

namespace {

using namespace quorvex;

// The bit loop, the reference that every route's pass is held to.
void BM_Crc16(benchmark::State& State) {
    const test::Bytes Data = test::MakeRaw(static_cast<std::size_t>(State.range(0)), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16(Data, static_cast<std::int32_t>(Data.size())));
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Crc16)->Arg(9)->Arg(131070)->Arg(524286);

// The region pass of the whole-image routes: 524,286 covered bytes for TOS 4.x, 262,142 for
// ST-Book; 9 bytes shows what joining the segments costs on its own.
void BM_Crc16Segmented(benchmark::State& State) {
    const test::Bytes Data = test::MakeRaw(static_cast<std::size_t>(State.range(0)), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Segmented(Data, static_cast<std::int32_t>(Data.size())));
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Crc16Segmented)->Arg(9)->Arg(262142)->Arg(524286);

// Each route's work on an image in memory, past its inspection: the bytes it sums per second.
void BM_RouteTos4(benchmark::State& State) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::Tos4});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Segmented(Image, test::Size512K - 2));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size512K - 2));
}
BENCHMARK(BM_RouteTos4);

// The exchange of every pair in place, then the region pass; each run swaps the image back.
void BM_RouteTos4Swapped(benchmark::State& State) {
    test::Bytes Image = test::MakeImage({.Kind = test::Layout::Tos4, .Swapped = true});
    for (auto _ : State) {
        SwapBytePairs(Image);
        benchmark::DoNotOptimize(Crc16Segmented(Image, test::Size512K - 2));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size512K - 2));
}
BENCHMARK(BM_RouteTos4Swapped);

void BM_RouteStBook(benchmark::State& State) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::StBook});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Segmented(Image, test::Size256K - 2));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size256K - 2));
}
BENCHMARK(BM_RouteStBook);

void BM_RouteTwoLanes(benchmark::State& State) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Lanes<2>(Image, test::Size256K / 2 - 2));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size256K - 4));
}
BENCHMARK(BM_RouteTwoLanes);

void BM_RouteFourLanes(benchmark::State& State) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::FourLane});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Lanes<4>(Image, test::Size512K / 4 - 2));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size512K - 8));
}
BENCHMARK(BM_RouteFourLanes);

// One ProcessImage run, including the read into a fresh buffer and, when wrong, the sums' write.
void BM_ProcessImage(benchmark::State& State, test::ImageSpec Spec, RepairMode Mode) {
    const test::Bytes Image = test::MakeImage(Spec);
    DiscardingLog Log;
    for (auto _ : State) {
        State.PauseTiming();
        MemoryStream File(Image);
        State.ResumeTiming();
        benchmark::DoNotOptimize(ProcessImage(File, "tos.img", Log, Mode));
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Image.size()));
}

using test::Layout;
BENCHMARK_CAPTURE(BM_ProcessImage, Tos4Check, test::ImageSpec{.Kind = Layout::Tos4},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, Tos4Repair,
                  test::ImageSpec{.Kind = Layout::Tos4, .WrongSums = 1}, RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, Tos4SwappedCheck,
                  test::ImageSpec{.Kind = Layout::Tos4, .Swapped = true}, RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, Tos4SwappedRepair,
                  test::ImageSpec{.Kind = Layout::Tos4, .Swapped = true, .WrongSums = 1},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, StBookCheck, test::ImageSpec{.Kind = Layout::StBook},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, StBookRepair,
                  test::ImageSpec{.Kind = Layout::StBook, .WrongSums = 1}, RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, FourLaneCheck, test::ImageSpec{.Kind = Layout::FourLane},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, FourLaneRepair,
                  test::ImageSpec{.Kind = Layout::FourLane, .WrongSums = 0b1111},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, TwoLaneCheck256K, test::ImageSpec{.Kind = Layout::TwoLane},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, TwoLaneRepair256K,
                  test::ImageSpec{.Kind = Layout::TwoLane, .WrongSums = 0b11}, RepairMode::Repair);

}  // namespace

BENCHMARK_MAIN();
