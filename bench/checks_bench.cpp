// Throughput of the CRC engine and of a whole check, in memory, per layout and verdict.
#include <benchmark/benchmark.h>

#include "engine/crc16.h"
#include "engine/memory_stream.h"
#include "engine/process.h"
#include "testing/image_builder.h"

namespace {

using namespace quorvex;

class NullLog : public LogSink {
  public:
    void LogMessage(const std::string&) override {}
};

void BM_Crc16(benchmark::State& State) {
    const test::Bytes Data = test::MakeRaw(static_cast<std::size_t>(State.range(0)), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16(Data, static_cast<std::int32_t>(Data.size())));
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Crc16)->Arg(9)->Arg(131070)->Arg(524286);

// The four lanes of a 512 KB image, their registers stepped side by side in one pass.
void BM_Crc16FourLanes(benchmark::State& State) {
    const test::Bytes Data = test::MakeRaw(524288, {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Lanes<4>(Data, 131070));
    }
    State.SetBytesProcessed(State.iterations() * 4 * 131070);
}
BENCHMARK(BM_Crc16FourLanes);

// One ProcessImage run, including the read into a fresh buffer and, when wrong, the sums' write.
void BM_ProcessImage(benchmark::State& State, test::ImageSpec Spec, RepairMode Mode) {
    const test::Bytes Image = test::MakeImage(Spec);
    NullLog Log;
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
BENCHMARK_CAPTURE(BM_ProcessImage, TwoLaneRepair256K,
                  test::ImageSpec{.Kind = Layout::TwoLane, .WrongSums = 0b11}, RepairMode::Repair);

}  // namespace

BENCHMARK_MAIN();
