// Throughput of the CRC passes of each route and of a whole check per layout, in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/memory_stream.h"
#include "engine/check/process.h"
#include "engine/crc/crc16.h"
#include "engine/crc/crc16_forms.h"
#include "engine/crc/crc32.h"
#include "testing/image_builder.h"

namespace {

using namespace quorvex;

// The bit loop, the reference that every form of every pass is held to.
void BM_Crc16(benchmark::State& State) {
    const test::Bytes Data = test::MakeRaw(static_cast<std::size_t>(State.range(0)), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16(Data, static_cast<std::int32_t>(Data.size())));
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Crc16)->Arg(9)->Arg(524286);

// The CRC-32 by which a published image is known, over a whole 512 KB image, in each form that
// this processor has.
void BM_Crc32(benchmark::State& State, const Crc32Form* Form) {
    const test::Bytes Data = test::MakeRaw(test::Size512K, {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc32(Data, *Form));
    }
    State.SetBytesProcessed(State.iterations() * test::Size512K);
}

// Each pass of each route, in each form that this processor has, over the bytes that the
// route's sums cover: 524,286 for TOS 4.x (in either byte order), 262,142 for ST-Book, two
// lanes of 131,070 and four lanes of 131,070. The short region shows what a call costs on its
// own.
void BM_Region(benchmark::State& State, const Crc16Form* Form, std::int64_t Length) {
    const test::Bytes Data = test::MakeRaw(static_cast<std::size_t>(Length), {});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Fast(Data, static_cast<std::int32_t>(Length), *Form));
    }
    State.SetBytesProcessed(State.iterations() * Length);
}

void BM_SwappedRegion(benchmark::State& State, const Crc16Form* Form) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::Tos4, .Swapped = true});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16FastSwapped(Image, test::Size512K - 2, *Form));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size512K - 2));
}

void BM_TwoLanes(benchmark::State& State, const Crc16Form* Form) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::TwoLane});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Lanes<2>(Image, test::Size256K / 2 - 2, *Form));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size256K - 4));
}

void BM_FourLanes(benchmark::State& State, const Crc16Form* Form) {
    const test::Bytes Image = test::MakeImage({.Kind = test::Layout::FourLane});
    for (auto _ : State) {
        benchmark::DoNotOptimize(Crc16Lanes<4>(Image, test::Size512K / 4 - 2, *Form));
    }
    State.SetBytesProcessed(State.iterations() * (test::Size512K - 8));
}

void RegisterPasses() {
    for (const Crc16Form* Form : Crc16FormsOfThisCpu()) {
        const std::string Of = std::string("/") + Form->Name;
        for (const std::int64_t Length : {9, 262142, 524286}) {
            benchmark::RegisterBenchmark(("BM_Region" + Of + "/" + std::to_string(Length)).c_str(),
                                         BM_Region, Form, Length);
        }
        benchmark::RegisterBenchmark(("BM_SwappedRegion" + Of).c_str(), BM_SwappedRegion, Form);
        benchmark::RegisterBenchmark(("BM_TwoLanes" + Of).c_str(), BM_TwoLanes, Form);
        benchmark::RegisterBenchmark(("BM_FourLanes" + Of).c_str(), BM_FourLanes, Form);
    }
    for (const Crc32Form* Form : Crc32FormsOfThisCpu()) {
        benchmark::RegisterBenchmark((std::string("BM_Crc32/") + Form->Name).c_str(), BM_Crc32,
                                     Form);
    }
}

// One ProcessImage run, including the read into a fresh buffer and, when wrong, the sums' write.
void RunProcessImage(benchmark::State& State, const test::Bytes& Image, RepairMode Mode,
                     Reading As = Reading::FromBytes) {
    DiscardingLog Log;
    for (auto _ : State) {
        State.PauseTiming();
        MemoryStream File(Image);
        State.ResumeTiming();
        benchmark::DoNotOptimize(ProcessImage(File, "tos.img", Log, Mode, As));
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Image.size()));
}

void BM_ProcessImage(benchmark::State& State, test::ImageSpec Spec, RepairMode Mode,
                     Reading As = Reading::FromBytes) {
    RunProcessImage(State, test::MakeImage(Spec), Mode, As);
}

// A wrong ST-Book sum leaves the file's two readings open: the user says which it is.
void BM_ProcessStBookRepair(benchmark::State& State) {
    BM_ProcessImage(State, {.Kind = test::Layout::StBook, .WrongSums = 1}, RepairMode::Repair,
                    Reading::AsStBook);
}

// A 512 KB TOS 2.x file that holds a 256 KB image with right sums, and Rest after it.
test::Bytes TwoHalves(SecondHalf Rest) {
    test::Bytes File = test::MakeImage({.Kind = test::Layout::TwoLane});
    const test::Bytes Second = Rest == SecondHalf::Copy ? File
                               : Rest == SecondHalf::Fill
                                   ? test::Bytes(test::Size256K, 0xFF)
                                   : test::MakeImage({.Kind = test::Layout::TwoLane, .Seed = 1});
    File.insert(File.end(), Second.begin(), Second.end());
    return File;
}

// The decision alone on a file already in memory: its compares and its CRC passes, each of
// which its map of the sums takes over.
void BM_DecideContent(benchmark::State& State, const test::Bytes& File) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(DecideContentQuietly(File));
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(File.size()));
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
BENCHMARK(BM_ProcessStBookRepair);
BENCHMARK_CAPTURE(BM_ProcessImage, FourLaneCheck, test::ImageSpec{.Kind = Layout::FourLane},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, FourLaneRepair,
                  test::ImageSpec{.Kind = Layout::FourLane, .WrongSums = 0b1111},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, TwoLaneCheck256K, test::ImageSpec{.Kind = Layout::TwoLane},
                  RepairMode::Repair);
BENCHMARK_CAPTURE(BM_ProcessImage, TwoLaneRepair256K,
                  test::ImageSpec{.Kind = Layout::TwoLane, .WrongSums = 0b11}, RepairMode::Repair);
BENCHMARK_CAPTURE(BM_DecideContent, StBook, test::MakeImage({.Kind = Layout::StBook}));
BENCHMARK_CAPTURE(BM_DecideContent, TwiceIn512K, TwoHalves(SecondHalf::Copy));
BENCHMARK_CAPTURE(BM_DecideContent, FillIn512K, TwoHalves(SecondHalf::Fill));
BENCHMARK_CAPTURE(BM_DecideContent, OtherImageIn512K, TwoHalves(SecondHalf::OtherImage));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RegisterPasses();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
