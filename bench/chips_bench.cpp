// Throughput of an image split into its chips and of chips joined into their image, of a chip
// written as and read from a programmer file, and of two images compared, in memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <vector>

#include "engine/chips/chips.h"
#include "engine/chips/programmer_files.h"
#include "engine/report/image_diff.h"
#include "testing/image_builder.h"

namespace {

using namespace quorvex;

std::vector<std::span<const std::uint8_t>> Views(const std::vector<test::Bytes>& Chips) {
    return {Chips.begin(), Chips.end()};
}

// Lanes chips of an image of Size bytes: 512 KB into 4, 256 KB into 2, and the ST's 192 KB
// into its six (Lanes 6).
void BM_SplitChips(benchmark::State& State) {
    const auto Lanes = static_cast<std::size_t>(State.range(0));
    const test::Bytes Image = test::MakeRaw(static_cast<std::size_t>(State.range(1)), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(SplitChipSet(Image, Lanes));
    }
    State.SetBytesProcessed(State.iterations() * State.range(1));
}
BENCHMARK(BM_SplitChips)
    ->Args({4, test::Size512K})
    ->Args({2, test::Size256K})
    ->Args({SixChipCount, SixChipImageSize});

void BM_JoinChips(benchmark::State& State) {
    const auto Lanes = static_cast<std::size_t>(State.range(0));
    const test::Bytes Image = test::MakeRaw(static_cast<std::size_t>(State.range(1)), {});
    const std::vector<test::Bytes> Chips = SplitChipSet(Image, Lanes);
    for (auto _ : State) {
        benchmark::DoNotOptimize(JoinChipSet(Views(Chips)));
    }
    State.SetBytesProcessed(State.iterations() * State.range(1));
}
BENCHMARK(BM_JoinChips)
    ->Args({4, test::Size512K})
    ->Args({2, test::Size256K})
    ->Args({SixChipCount, SixChipImageSize});

// A 512 KB chip written as a programmer file, and read back from one.
void BM_ProgrammerFile(benchmark::State& State) {
    const auto Format = static_cast<ChipFileFormat>(State.range(0));
    const test::Bytes Chip = test::MakeRaw(test::Size512K, {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(ProgrammerFile(Chip, Format));
    }
    State.SetBytesProcessed(State.iterations() * test::Size512K);
}
BENCHMARK(BM_ProgrammerFile)
    ->Arg(static_cast<int>(ChipFileFormat::IntelHex))
    ->Arg(static_cast<int>(ChipFileFormat::SRecords));

void BM_ReadProgrammerFile(benchmark::State& State) {
    const auto Format = static_cast<ChipFileFormat>(State.range(0));
    const test::Bytes File = ProgrammerFile(test::MakeRaw(test::Size512K, {}), Format);
    for (auto _ : State) {
        benchmark::DoNotOptimize(ChipBytesOf(File, Format, "chip", test::Size512K));
    }
    State.SetBytesProcessed(State.iterations() * test::Size512K);
}
BENCHMARK(BM_ReadProgrammerFile)
    ->Arg(static_cast<int>(ChipFileFormat::IntelHex))
    ->Arg(static_cast<int>(ChipFileFormat::SRecords));

// Two 512 KB images that differ in a byte of every 4 KB, chips and all.
void BM_DiffImages(benchmark::State& State) {
    const test::Bytes Old = test::MakeImage({.Kind = test::Layout::FourLane});
    test::Bytes New = Old;
    for (std::size_t K = 0; K < New.size(); K += 4096) {
        New[K] ^= 0x40;
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(DiffImages(Old, New, 0));
    }
    State.SetBytesProcessed(State.iterations() * 2 * test::Size512K);
}
BENCHMARK(BM_DiffImages);

}  // namespace
