// The embedded server under large requests: the time of many attributes and
// many text columns, and the peak memory of a request with one 50 MB
// attribute and of one with a million line rows (about 30 MB), each against
// its request's size. The database is a file, as the host keeps it.

#include "server/AppServer.h"

#include "bench/BenchMemory.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A database file of its own for each benchmark, removed afterwards.
class TServerFile {
public:
    TServerFile() {
        FFolder = std::filesystem::temp_directory_path() /
                  ("zelcor-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++FCount));
        std::filesystem::create_directories(FFolder);
        FServer = std::make_unique<TAppServer>((FFolder / "server.sqlite").string());
    }
    ~TServerFile() {
        FServer.reset();
        std::error_code Ignored;
        std::filesystem::remove_all(FFolder, Ignored);
    }
    TAppServer& Server() { return *FServer; }

private:
    static inline int FCount = 0;
    std::filesystem::path FFolder;
    std::unique_ptr<TAppServer> FServer;
};

std::string ManyAttributes(int Count) {
    std::string Text = R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="")";
    for (int I = 0; I < Count; ++I)
        Text += " A" + std::to_string(I) + "=\"" + std::to_string(I) + "\"";
    return Text + "/>";
}

std::string ManyTextColumns(int Count) {
    std::string Text = R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Фонд">)";
    for (int I = 0; I < Count; ++I) {
        const std::string Name = "C" + std::to_string(I);
        Text += "<" + Name + "><![CDATA[" + std::to_string(I) + "]]></" + Name + ">";
    }
    return Text + "</ZC_FUND></REFERENCE>";
}

std::string OneLargeAttribute(size_t Size) {
    return R"(<REFERENCE ref_name="ZC_FUND" action="insert" ID="" NOTE=")" + std::string(Size, 'x') +
           "\"/>";
}

std::string ManyRows(int Count) {
    std::string Text = R"(<REFERENCE ref_name="BUDGET" action="perform"><BUDGET ID="" CAPTION="Бюджет"><BUDGET_LINE>)";
    for (int I = 0; I < Count; ++I)
        Text += "<BUDGET_LINE N=\"" + std::to_string(I) + "\"/>";
    return Text + "</BUDGET_LINE></BUDGET></REFERENCE>";
}

void RunTimed(benchmark::State& State, const std::string& Request) {
    TServerFile File;
    for (auto _ : State)
        benchmark::DoNotOptimize(File.Server().Execute(Request));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Request.size()));
}

void BM_ManyAttributes(benchmark::State& State) {
    RunTimed(State, ManyAttributes(int(State.range(0))));
}
BENCHMARK(BM_ManyAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ManyTextColumns(benchmark::State& State) {
    RunTimed(State, ManyTextColumns(int(State.range(0))));
}
BENCHMARK(BM_ManyTextColumns)->Arg(40000)->Unit(benchmark::kMillisecond);

// Peak memory above what the process held before the request, as megabytes
// and as a multiple of the request's size (the request text itself included).
void RunMeasured(benchmark::State& State, const std::string& Request) {
    TServerFile File;
    bench_memory::TPeakMemory Peak;
    uint64_t Largest = 0;
    for (auto _ : State) {
        Peak.Start();
        benchmark::DoNotOptimize(File.Server().Execute(Request));
        Largest = std::max(Largest, Peak.Increase());
    }
    State.counters["RequestMB"] = double(Request.size()) / 1e6;
    State.counters["PeakMB"] = double(Largest) / 1e6;
    State.counters["PeakPerRequest"] = double(Largest) / double(Request.size());
}

void BM_PeakMemory_LargeAttribute(benchmark::State& State) {
    RunMeasured(State, OneLargeAttribute(50'000'000));
}
BENCHMARK(BM_PeakMemory_LargeAttribute)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_PeakMemory_MillionRows(benchmark::State& State) {
    RunMeasured(State, ManyRows(1'000'000));
}
BENCHMARK(BM_PeakMemory_MillionRows)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
