// The source-data import's CSV splitting on a file of 200,000 lines, against a
// plain split of the same text into lines (what loading the file costs anyway).
// Run with --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// and compare the medians.

#include "Planning/PlanningUtils.h"

#include "platform/rtl/Classes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 200000;

// Territory name, code and value columns as the import files carry them;
// every 500th record has a quoted name broken over two lines, every 7th a
// name with a doubled quote.
const std::string& SourceText() {
    static std::string Text;
    if (!Text.empty())
        return Text;
    Text.reserve(static_cast<size_t>(kLines) * 96);
    int Line = 0;
    for (int Record = 0; Line < kLines; ++Record) {
        const std::string N = std::to_string(Record);
        if (Record % 500 == 499) {
            Text.append("\"Муниципальное образование ").append(N).append("\r\n");
            Text.append("(городское поселение)\";");
            ++Line;
        } else if (Record % 7 == 0) {
            Text.append("\"Поселение \"\"Северное ").append(N).append("\"\"\";");
        } else {
            Text.append("Сельское поселение ").append(N).append(";");
        }
        Text.append("04")
            .append(N)
            .append(";1 234,50;567,8;0;12,5;;")
            .append(std::to_string(Record % 1000))
            .append(",25\r\n");
        ++Line;
    }
    return Text;
}

void BM_PlainLineSplit(benchmark::State& State) {
    const std::string& Text = SourceText();
    TStringList Lines;
    for (auto _ : State) {
        Lines.SetText(Text);
        benchmark::DoNotOptimize(Lines.Count());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);

void BM_SplitCSVLines(benchmark::State& State) {
    const std::string& Text = SourceText();
    TStringList Lines;
    TStringList Delta;
    for (auto _ : State) {
        State.PauseTiming();
        Lines.SetText(Text);
        State.ResumeTiming();
        PlanningUtils::SplitCSVLines(&Lines, '"', ';', &Delta);
        benchmark::DoNotOptimize(Lines.Count());
    }
    State.counters["records"] = Lines.Count();
    State.counters["delta_pairs"] = Delta.Count();
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
BENCHMARK(BM_SplitCSVLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
