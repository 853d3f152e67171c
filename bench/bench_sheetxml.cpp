// The calculation-sheet XML of a 50,000-cell sheet (1000 budgets x 5 years x
// 10 columns, a format rule for every cell): read with the synchronisation
// and written back, against a bare parse and serialisation of the same text;
// and the memory the read sheet holds against the size of its text.

#include "Analysis/CCCellData_Object.h"
#include "bench/BenchMemory.h"

#include "platform/xml/XmlDom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Generates one large sheet text and measures reading it into TCCCellData and writing it back, the
// plain DOM doing the same, and the memory taken by the read sheet. AddDimension fills both the
// sheet's own dimensions and those of its cells. SheetText builds the text on the first call and
// keeps it, so the benchmarks share the same input. Each of them fetches it before its loop, which
// leaves the generation out of the measurements.
void AddDimension(TCCDimensions& Dims, const std::string& Name, const std::string& ID, const std::string& Value,
                  int32_t Order) {
    auto D = std::make_unique<TCCDimension>(Name);
    D->SetDimensionID(ID);
    D->SetValue(Value);
    D->SetRecordNumber(Order);
    Dims.Add(std::move(D));
}

const std::string& SheetText() {
    static const std::string Text = [] {
        TCCCellData Sheet;
        AddDimension(Sheet.SheetDimensions(), "Бюджет", "1020", "", 1);
        AddDimension(Sheet.SheetDimensions(), "Год", "1001", "", 2);
        AddDimension(Sheet.SheetDimensions(), "Колонка", "0", "", 3);
        for (int B = 0; B < 1000; ++B)
            for (int Y = 0; Y < 5; ++Y)
                for (int C = 0; C < 10; ++C) {
                    // Budgets 1 to 1000, years 2020 to 2024 and columns 1 to 10 give 50,000 cells,
                    // no two with the same three values.
                    auto Cell = std::make_unique<TCCCell>();
                    AddDimension(Cell->Dimensions(), "Бюджет", "1020", std::to_string(B + 1), 1);
                    AddDimension(Cell->Dimensions(), "Год", "1001", std::to_string(2020 + Y), 2);
                    AddDimension(Cell->Dimensions(), "Колонка", "0", "Сумма " + std::to_string(C + 1), 3);
                    Cell->SetAmount(std::to_string(B * C) + ",25");
                    Sheet.Cells().Add(std::move(Cell));
                }
        const std::string Rules =
            R"(<PROPERTY><PROPERTY ORDER="0"><DIMENSION/><PROPERTY><FONT NAME="Tahoma"/><CELLFORMAT TYPE="2"/>)"
            R"(<CUSTOM_PARAMS/><HALIGN ALIGN=""/><VALIGN ALIGN=""/></PROPERTY></PROPERTY></PROPERTY>)";
        std::string Xml = Sheet.XMLData().Xml();
        // Everything from the opening of this section to the end of the text is cut off and
        // written anew, so the replacement must close the section, PROPERTY and SHEET itself. If
        // the marker were not found, replace would throw out_of_range.
        const std::size_t At = Xml.find("<PROPERTY><![CDATA[");
        Xml.replace(At, std::string::npos, "<PROPERTY><![CDATA[" + Rules + "]]></PROPERTY></SHEET>");
        return Xml;
    }();
    return Text;
}

void BM_SheetReadSyncWrite(benchmark::State& State) {
    const std::string& Text = SheetText();
    for (auto _ : State) {
        TCCCellData Sheet;
        Sheet.SetXMLText(Text);
        std::string Out = Sheet.XMLData().Xml();
        // One rule with an empty DIMENSION has to yield a property for each of the 50,000 cells,
        // so the second count shows that the synchronisation took place.
        if (Sheet.Cells().Count() != 50000 || Sheet.CellProperties().Count() != 50000)
            throw std::runtime_error("sheet not read whole");
        benchmark::DoNotOptimize(Out);
    }
}
BENCHMARK(BM_SheetReadSyncWrite)->Unit(benchmark::kMillisecond);

void BM_BareParseAndSerialise(benchmark::State& State) {
    const std::string& Text = SheetText();
    for (auto _ : State) {
        const XmlDocument Document = XmlDocument::Create();
        if (!Document.LoadXML(Text))
            throw std::runtime_error(Document.ParseError());
        std::string Out = Document.DocumentElement().Xml();
        benchmark::DoNotOptimize(Out);
    }
}
BENCHMARK(BM_BareParseAndSerialise)->Unit(benchmark::kMillisecond);

void BM_PeakMemory_Sheet(benchmark::State& State) {
    // Fetched before Memory.Start, so that building the text does not count towards the peak.
    const std::string& Text = SheetText();
    bench_memory::TPeakMemory Memory;
    uint64_t Peak = 0, Held = 0;
    for (auto _ : State) {
        Memory.Start();
        {
            TCCCellData Sheet;
            Sheet.SetXMLText(Text);
            Held = std::max(Held, Memory.Held());
        }
        // The largest figure of the three iterations is the one reported.
        Peak = std::max(Peak, Memory.Increase());
    }
    bench_memory::ReportAgainstText(State, Text.size(), Peak, Held);
}
BENCHMARK(BM_PeakMemory_Sheet)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
