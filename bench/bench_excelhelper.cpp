// A module of 2,000 rows handed to an Excel calculation book and its amounts
// taken back through the Excel helper, against the workbook engine's own load
// and recalculation of the same book. The book's document is a lean stand-in
// that does what the calculation-book document does with the rows: it loads
// the workbook, writes each row's base amount, lets the engine compute the
// amount column and reads it back.

#include "Spreadsheet/ExcelHelper.h"

#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/excel/Nolectnr.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Compares a full pass through TExcelHelper with direct use of the workbook engine on the same
// saved book. The helper gets an owner module, a data set over an in-memory store and settings;
// XLEdit opens a TLeanBook through the kernel and XLEditClosed brings the amounts back. Both
// benchmarks write the base R + 1 to sheet row R, so the engine has the same figures to compute.
// Store rows must stand in the order of the book's rows.
constexpr int Rows = 2000;

// Budget, base and calculated amount columns, a row per budget from row 2.
std::vector<uint8_t> BookBytes() {
    TNOleContainer Container(nullptr);
    Container.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Container.OleObject().Worksheets().Item(1);
    for (int R = 2; R <= Rows + 1; ++R) {
        const std::string N = std::to_string(R);
        S.Cells(R, 1).SetValue(Variant(int64_t{100 + R}));
        S.Cells(R, 2).SetValue(Variant(int64_t{R}));
        // For R = 4 the saved base 4 gives 7; once a benchmark writes 5 there, the result is 8.75.
        S.Cells(R, 3).SetFormula(Variant("=B" + N + "*1.5+B" + N + "/4"));
    }
    return Container.SaveToVariant();
}

// Built on the first call and kept, so every load reads identical bytes.
const std::vector<uint8_t>& Bytes() {
    static const std::vector<uint8_t> B = BookBytes();
    return B;
}

class TLeanBook : public TClientObject, public virtual IDocument, public virtual IPlanInCalcBook {
public:
    void Show() override {}
    void Load(int64_t) override {}
    int64_t Get_ID() override { return 0; }
    // Fixed text: the workbook is not serialised here, so saving it is no part of the round trip's
    // time.
    std::string XMLData() override { return "<PLANINCALC><CALC_BOOK>x</CALC_BOOK></PLANINCALC>"; }
    // Ignores the text it is given and loads the shared book. This must come before SetRows and
    // GetRows, which both work on the first sheet of FBook.
    void SetXMLData(const std::string&) override { FBook.LoadFromVariant(Bytes()); }
    void SetRows(const XmlElement& aRows) override {
        const Excel::Worksheet S = FBook.OleObject().Worksheets().Item(1);
        // Rows are placed by position, the first child in sheet row 2; the key is not looked at.
        // More than 2,000 children would run past the last formula.
        int R = 2;
        for (XmlNode N = aRows.FirstChild(); N; N = N.NextSibling(), ++R)
            S.Cells(R, 2).SetValue(Variant(N.AsElement().GetAttribute("BASE")));
    }
    // Returns all 2,000 sheet rows, however many SetRows wrote, each with its key from column A.
    XmlElement GetRows() override {
        const Excel::Worksheet S = FBook.OleObject().Worksheets().Item(1);
        const XmlElement Out = Xmlutils::CreateDocumentWithRoot("ROWS");
        for (int R = 2; R <= Rows + 1; ++R)
        {
            const XmlElement Row = Out.AppendElement("ROW");
            Row.SetAttribute("ZC_BUDGET_ID", VarToStr(S.Cells(R, 1).Value2()));
            // Written with a decimal point whatever the locale, so 8.75 becomes "8.75".
            Row.SetAttribute("AMOUNT", FloatToStr(S.Cells(R, 3).Value2().AsDouble(), FormatSettingsWithPoint()));
        }
        return Out;
    }
    XmlElement GetRanges(const TStrings&) override { return XmlElement(); }
    bool CanCalc() override { return true; }
    bool IsModified() override { return true; }
    int64_t SpDocTemplateId() override { return 0; }
    Variant GetValue(const std::string&) override { return Variant::MakeNull(); }

protected:
    // Tries the interfaces this class adds, then leaves any other to the base class.
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IDocument, IPlanInCalcBook>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }

private:
    TNOleContainer FBook{nullptr};
};

// An owner with nothing to add: the XML methods leave their element untouched, and the figures
// travel through the data set given to the helper.
class TModule : public TClientObject, public IExcelCalculable {
public:
    void GetHeadXML(const XmlElement&) override {}
    void GetDataXML(const XmlElement&) override {}
    void SetDataXML(const XmlElement&) override {}

protected:
    void* GetInterface(const TGUID& Iid) override {
        if (void* P = OfferInterfaces<IExcelCalculable>(this, Iid))
            return P;
        return TClientObject::GetInterface(Iid);
    }
};

void BM_EngineLoadAndRecalc(benchmark::State& State) {
    for (auto _ : State) {
        TNOleContainer Book(nullptr);
        Book.LoadFromVariant(Bytes());
        const Excel::Worksheet S = Book.OleObject().Worksheets().Item(1);
        // The new bases differ from the saved ones, so the amounts read below are not those stored
        // in the file.
        for (int R = 2; R <= Rows + 1; ++R)
            S.Cells(R, 2).SetValue(Variant(int64_t{R + 1}));
        double Sum = 0;
        for (int R = 2; R <= Rows + 1; ++R)
            Sum += S.Cells(R, 3).Value2().AsDouble();
        benchmark::DoNotOptimize(Sum);
    }
    State.counters["rows"] = Rows;
}
BENCHMARK(BM_EngineLoadAndRecalc)->Unit(benchmark::kMillisecond);

void BM_HelperRoundTrip(benchmark::State& State) {
    TKernel Kernel;
    Kernel.RegisterClass("OWNER", [] { return ComPtr<IClientObject>(MakeComObject<TModule>()); });
    // Registered under the helper's own document class name, so the books it opens are TLeanBook
    // objects.
    Kernel.RegisterClass(ExcelHelper::DocumentClass,
                         [] { return ComPtr<IClientObject>(MakeComObject<TLeanBook>()); }, kkDocument);
    ComPtr<IClientObject> Owner = Kernel.CreateTopLevelObject("OWNER", "");
    TNDataStore Store(nullptr);
    Store.AddFieldDef("ZC_BUDGET_ID", ftLargeint);
    Store.AddFieldDef("BASE", ftCurrency);
    Store.AddFieldDef("AMOUNT", ftCurrency);
    Store.SetActive(true);
    // Row R = 4 is key "104", base "5" and an empty amount for the helper to fill. The keys equal
    // column A of the book.
    for (int R = 2; R <= Rows + 1; ++R)
        Store.AddRow({std::to_string(100 + R), std::to_string(R + 1), ""});
    // Declared after the store it reads, so it is destroyed first.
    TNDataSet Lines(nullptr);
    Lines.SetDataStore(&Store);
    Lines.Open();
    TExcelHelperSettings Settings;
    Settings.CalcParamID = "7";
    Settings.AmtColumns = {{"Сумма", "AMOUNT"}};
    Settings.KeyFields = "ZC_BUDGET_ID";
    Settings.ObjName = "CalcBook7";
    TExcelHelper Helper(Owner.Get(), nullptr, &Lines, Settings);
    for (auto _ : State) {
        ComPtr<IDocument> Doc = Helper.XLEdit(false, false);
        Helper.XLEditClosed(ComPtr<IDocument>(Doc).As<IClientObject>().Get(), true);
        State.PauseTiming();
        // Takes the document off its owner under the name in Settings.ObjName, so the next pass
        // opens a new one. Doc drops its own reference only at the end of the pass, after timing
        // resumes.
        Owner->Set_Children("CalcBook7", nullptr);
        State.ResumeTiming();
    }
    State.counters["rows"] = Rows;
    // The owner is released before the kernel is cleared, and ProcessReleased follows both.
    Owner = nullptr;
    Kernel.Clear();
    Clientobject::ProcessReleased();
}
BENCHMARK(BM_HelperRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
