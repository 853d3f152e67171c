// An .xlsx book of 2,000 rows: 25 columns of values (numbers, a text column)
// and 25 columns of formulas with their cached results, 50,000 formulas in
// all. Loaded into the model and saved again, against the bare work under it:
// unzipping every part, parsing and serialising its XML with pugixml and
// zipping it again. "ratio" is the model's time over the bare one.

#include "BenchXlsx.h"

#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench_xlsx;

std::string LoadSave(const std::string& In)
{
    const XlsxPackage Model = XlsxReader::Load(In);
    if (Model.Sheets[0].Cells.size() != Rows * (ValueColumns + FormulaColumns))
        throw std::runtime_error("book not read whole");
    return XlsxWriter::Save(Model);
}

void BM_XlsxLoadSave(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(LoadSave(Bytes()));
    State.counters["bytes"] = static_cast<double>(Bytes().size());
}
BENCHMARK(BM_XlsxLoadSave)->Unit(benchmark::kMillisecond);

void BM_XlsxLoad(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(XlsxReader::Load(Bytes()));
}
BENCHMARK(BM_XlsxLoad)->Unit(benchmark::kMillisecond);

void BM_XlsxSave(benchmark::State& State)
{
    const XlsxPackage Model = XlsxReader::Load(Bytes());
    for (auto _ : State)
        benchmark::DoNotOptimize(XlsxWriter::Save(Model));
}
BENCHMARK(BM_XlsxSave)->Unit(benchmark::kMillisecond);

void BM_BareZipAndXml(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(Bare(Bytes()));
}
BENCHMARK(BM_BareZipAndXml)->Unit(benchmark::kMillisecond);

// Both in each iteration: the ratio of their times.
void BM_XlsxOverBare(benchmark::State& State)
{
    AgainstBare(State, "xlsx_ms", [] { return LoadSave(Bytes()); });
}
BENCHMARK(BM_XlsxOverBare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
