// The record XML of a large data store (~20 MB: 100,000 rows of 10
// attributes, some Cyrillic): parse and serialise through the DOM handles,
// against bare pugixml on the same text.

#include "bench/BenchRecords.h"
#include "platform/xml/XmlDom.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace {

// The static string is built on the first call and returned by reference, so each benchmark works
// on the same text. They fetch it before their timed loop, which keeps generation out of the
// measurements.
const std::string& RecordXml() {
    static const std::string text = bench_records::FundLineRecords("");
    return text;
}

// The document is created inside the loop, so the cost of making and releasing a DOM counts along
// with the parse.
void BM_XmlDocument_LoadXML(benchmark::State& state) {
    const std::string& text = RecordXml();
    for (auto _ : state) {
        const XmlDocument doc = XmlDocument::Create();
        if (!doc.LoadXML(text))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.DocumentElement());
    }
    // Total bytes over the whole run, from which the library derives a rate. The pugixml pair uses
    // the same formula, so the figures compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlDocument_LoadXML)->Unit(benchmark::kMillisecond);

// Parsing happens once before the loop; an iteration covers building the output string and freeing
// it.
void BM_XmlDocument_Xml(benchmark::State& state) {
    const std::string& text = RecordXml();
    const XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(text);
    for (auto _ : state) {
        std::string out = doc.Xml();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XmlDocument_Xml)->Unit(benchmark::kMillisecond);

// What a data store does with a reply: every row's attributes read through the handles.
void BM_XmlDocument_ReadRows(benchmark::State& state) {
    const XmlDocument doc = XmlDocument::Create();
    doc.LoadXML(RecordXml());
    for (auto _ : state) {
        // Summing the lengths makes the result depend on each value read, and DoNotOptimize then
        // keeps the compiler from dropping the walk.
        size_t total = 0;
        for (XmlElement row = doc.DocumentElement().FirstChildElement(); row;
             row = row.NextSiblingElement())
            row.ForEachAttribute(
                [&](std::string_view, std::string_view value) { total += value.size(); });
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_XmlDocument_ReadRows)->Unit(benchmark::kMillisecond);

// pugixml hands over its output in chunks, so write must append; assigning would keep only the
// last chunk.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

void BM_Pugixml_Parse(benchmark::State& state) {
    const std::string& text = RecordXml();
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer works on its own copy and leaves the shared text intact. Comments are not
        // part of parse_default, hence the extra flag; naming the encoding skips detection.
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments,
                             pugi::encoding_utf8))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Pugixml_Parse)->Unit(benchmark::kMillisecond);

void BM_Pugixml_Save(benchmark::State& state) {
    const std::string& text = RecordXml();
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments,
                    pugi::encoding_utf8);
    for (auto _ : state) {
        StringWriter writer;
        // format_raw writes no indentation or line breaks, and format_no_declaration leaves out
        // the XML declaration that save would otherwise add.
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Pugixml_Save)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
