#pragma once
// The .xlsx book the workbook benchmarks share: 2,000 rows of 25 columns of
// values (numbers, a text column) and 25 columns of formulas with their
// cached results, 50,000 formulas in all; and the bare work of unzipping,
// parsing, serialising and zipping its parts, to compare with.

#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/excel/XlsxZip.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench_xlsx {


constexpr int Rows = 2000;
constexpr int ValueColumns = 25;
constexpr int FormulaColumns = 25;

inline std::string Col(int C)
{
    return XlsxAddress::ColumnName(C);
}

inline XlsxPackage Book()
{
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    XlsxSheet& Sheet = Book.Sheets[0];
    const uint32_t Money = Book.Styles.Derive(0, {false, std::nullopt, "#,##0.00"});
    for (int R = 0; R < Rows; ++R) {
        const std::string Row = std::to_string(R + 1);
        Sheet.CellAt({R, 0}).SetString("Бюджет " + std::to_string(R % 300 + 1));
        for (int C = 1; C < ValueColumns; ++C) {
            XlsxCell& Cell = Sheet.CellAt({R, C});
            Cell.SetNumber(R * 10.25 + C);
            Cell.Style = Money;
        }
        for (int F = 0; F < FormulaColumns; ++F) {
            XlsxCell& Cell = Sheet.CellAt({R, ValueColumns + F});
            const std::string A = Col(1 + F % (ValueColumns - 2)) + Row;
            const std::string B = Col(2 + F % (ValueColumns - 2)) + Row;
            switch (F % 4) {
            case 0: Cell.SetFormula(A + "*2+" + B); break;
            case 1: Cell.SetFormula("SUM(B" + Row + ":" + Col(ValueColumns - 1) + Row + ")"); break;
            case 2: Cell.SetFormula("IF(" + A + ">0," + A + "/" + B + ",0)"); break;
            default: Cell.SetFormula("ROUND(" + A + "*1.15,2)&\" р.\""); break;
            }
            if (F % 4 == 3)
                Cell.SetString(std::to_string(R) + " р.");
            else
                Cell.SetNumber(R * 3.5 + F);
        }
    }
    return Book;
}

inline const std::string& Bytes()
{
    static const std::string Saved = XlsxWriter::Save(Book());
    return Saved;
}

struct TStringWriter : pugi::xml_writer {
    std::string Out;
    void write(const void* Data, std::size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

inline bool IsXml(const std::string& Name)
{
    return Name.ends_with(".xml") || Name.ends_with(".rels");
}

// Unzipping every part, parsing and serialising its XML with pugixml, zipping
// it again: the bare work under loading and saving a package.
inline std::string Bare(const std::string& In)
{
    std::vector<XlsxZipEntry> Entries = XlsxZip::Read(In);
    for (XlsxZipEntry& Entry : Entries) {
        if (!IsXml(Entry.Name))
            continue;
        pugi::xml_document Doc;
        if (!Doc.load_buffer(Entry.Data.data(), Entry.Data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            throw std::runtime_error("part does not parse");
        TStringWriter Writer;
        Doc.save(Writer, "", pugi::format_raw, pugi::encoding_utf8);
        Entry.Data = std::move(Writer.Out);
    }
    return XlsxZip::Write(Entries);
}

// Work and the bare work, both in each iteration: their times (Work's as the
// counter Name) and "ratio", Work's time over the bare one.
template <class TWork> void AgainstBare(benchmark::State& State, const char* Name, TWork&& Work)
{
    using Clock = std::chrono::steady_clock;
    double Model = 0;
    double Plain = 0;
    for (auto _ : State) {
        const auto T0 = Clock::now();
        benchmark::DoNotOptimize(Work());
        const auto T1 = Clock::now();
        benchmark::DoNotOptimize(Bare(Bytes()));
        const auto T2 = Clock::now();
        Model += std::chrono::duration<double, std::milli>(T1 - T0).count();
        Plain += std::chrono::duration<double, std::milli>(T2 - T1).count();
    }
    const double N = static_cast<double>(State.iterations());
    State.counters[Name] = Model / N;
    State.counters["bare_ms"] = Plain / N;
    State.counters["ratio"] = Model / Plain;
}

} // namespace bench_xlsx
