// A data store's round trip of a large record XML (~20 MB: 100,000 rows of
// 11 attributes, some Cyrillic) against the bare DOM round trip of the same
// text: (a) parse and serialise; (b) parse, PutXMLData, GetXMLData into a new
// element, serialise. The store should cost less than twice the DOM work, so
// that (b) stays under 3x (a). And the memory a store of those rows holds
// against the size of their text.

#include "bench/BenchMemory.h"
#include "bench/BenchRecords.h"
#include "platform/db/NDataStore.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/Xmlutils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

const std::string& RecordXml() {
    static const std::string text = bench_records::FundLineRecords(" RECORD_COUNT=\"100000\"");
    return text;
}

void DefineFields(TNDataStore& Store) {
    Store.AddFieldDef("ID", ftLargeint);
    Store.AddFieldDef("PARENT_ID", ftLargeint);
    Store.AddFieldDef("CODE", ftString, 20);
    Store.AddFieldDef("NAME", ftString, 255);
    Store.AddFieldDef("AMOUNT", ftFMTBcd, 2);
    Store.AddFieldDef("DATE", ftDate);
    Store.AddFieldDef("BUDGET_ID", ftLargeint);
    Store.AddFieldDef("KIND", ftInteger);
    Store.AddFieldDef("NOTE", ftString, 2048);
    Store.AddFieldDef("ISACTIVE", ftLargeint);
    Store.AddFieldDef("ORDER_NUM", ftLargeint);
    Store.AddHeadFieldDef("RECORD_COUNT", ftInteger);
    Store.SetActive(true);
}

// (a) The DOM alone.
void BM_Dom_ParseSerialise(benchmark::State& state) {
    const std::string& text = RecordXml();
    for (auto _ : state) {
        const XmlDocument doc = XmlDocument::Create();
        if (!doc.LoadXML(text))
            state.SkipWithError("parse failed");
        std::string out = doc.Xml();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Dom_ParseSerialise)->Unit(benchmark::kMillisecond);

// (b) Through a store.
void BM_Store_ParsePutGetSerialise(benchmark::State& state) {
    const std::string& text = RecordXml();
    TNDataStore store(nullptr);
    DefineFields(store);
    for (auto _ : state) {
        const XmlDocument doc = XmlDocument::Create();
        if (!doc.LoadXML(text))
            state.SkipWithError("parse failed");
        store.PutXMLData(doc.DocumentElement());
        const XmlElement root = Xmlutils::CreateDocumentWithRoot("ROWS");
        store.GetXMLData(root, "ROW");
        std::string out = root.OwnerDocument().Xml();
        benchmark::DoNotOptimize(out.data());
    }
    if (store.GetRecordCount() != 100000)
        state.SkipWithError("rows lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Store_ParsePutGetSerialise)->Unit(benchmark::kMillisecond);

// The two store steps alone, to see where the time goes.
void BM_Store_PutXMLData(benchmark::State& state) {
    const XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(RecordXml());
    TNDataStore store(nullptr);
    DefineFields(store);
    for (auto _ : state)
        store.PutXMLData(doc.DocumentElement());
}
BENCHMARK(BM_Store_PutXMLData)->Unit(benchmark::kMillisecond);

void BM_Store_GetXMLData(benchmark::State& state) {
    const XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(RecordXml());
    TNDataStore store(nullptr);
    DefineFields(store);
    store.PutXMLData(doc.DocumentElement());
    for (auto _ : state) {
        const XmlElement root = Xmlutils::CreateDocumentWithRoot("ROWS");
        store.GetXMLData(root, "ROW");
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_Store_GetXMLData)->Unit(benchmark::kMillisecond);

// The text parsed and put into a store; the document goes, the store stays.
void BM_PeakMemory_Store(benchmark::State& state) {
    const std::string& text = RecordXml();
    bench_memory::TPeakMemory memory;
    uint64_t peak = 0, held = 0;
    for (auto _ : state) {
        memory.Start();
        {
            TNDataStore store(nullptr);
            DefineFields(store);
            {
                const XmlDocument doc = XmlDocument::Create();
                if (!doc.LoadXML(text))
                    state.SkipWithError("parse failed");
                store.PutXMLData(doc.DocumentElement());
            }
            if (store.GetRecordCount() != 100000)
                state.SkipWithError("rows lost");
            held = std::max(held, memory.Held());
        }
        peak = std::max(peak, memory.Increase());
    }
    bench_memory::ReportAgainstText(state, text.size(), peak, held);
}
BENCHMARK(BM_PeakMemory_Store)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
