// The workbook object model on the book of BenchXlsx.h (100,000 cells,
// 50,000 formulas): loaded into an OLE container and saved from it again,
// which parses every formula into the engine, calculates them all and writes
// their values back, against the bare zip and XML work on the same package.
// "ratio" is the object model's time over the bare one (the target: within 2).

#include "BenchXlsx.h"

#include "platform/excel/Nolectnr.h"

#include <benchmark/benchmark.h>

#include <span>

namespace {

using namespace bench_xlsx;

std::span<const uint8_t> Package() {
    return {reinterpret_cast<const uint8_t*>(Bytes().data()), Bytes().size()};
}

std::vector<uint8_t> LoadSave(TNOleContainer& Container) {
    Container.LoadFromVariant(Package());
    return Container.SaveToVariant();
}

void BM_ContainerLoadSave(benchmark::State& State) {
    TNOleContainer Container(nullptr);
    for (auto _ : State)
        benchmark::DoNotOptimize(LoadSave(Container));
    State.counters["bytes"] = static_cast<double>(Bytes().size());
}
BENCHMARK(BM_ContainerLoadSave)->Unit(benchmark::kMillisecond);

void BM_ContainerLoad(benchmark::State& State) {
    TNOleContainer Container(nullptr);
    for (auto _ : State)
        Container.LoadFromVariant(Package());
}
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond);

void BM_ContainerSave(benchmark::State& State) {
    TNOleContainer Container(nullptr);
    Container.LoadFromVariant(Package());
    for (auto _ : State)
        benchmark::DoNotOptimize(Container.SaveToVariant());
}
BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond);

// Both in each iteration: the ratio of their times.
void BM_ContainerOverBare(benchmark::State& State) {
    TNOleContainer Container(nullptr);
    AgainstBare(State, "model_ms", [&] { return LoadSave(Container); });
}
BENCHMARK(BM_ContainerOverBare)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
