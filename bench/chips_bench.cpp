// Throughput of an image split into its chips and of chips joined into their image, in memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <vector>

#include "engine/chips/chips.h"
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

}  // namespace
