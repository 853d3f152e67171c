// The calculation-book document synchronising its calc sheet with 1,000 rows
// of its opener and filling a reference-data column from one request: into
// a fresh template row (every row inserted in one block) and again over the
// rows the sheet already has (every row matched by its key in place).

#include "Spreadsheet/ExcelUtils.h"
#include "Spreadsheet/ZCExcelDocument_Form.h"
#include "Spreadsheet/ZCExcelDocument_Object.h"
#include "platform/com/ComObject.h"
#include "platform/excel/Nolectnr.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Base64.h"
#include "platform/server/ServerChannel.h"
#include "platform/xml/Xmlutils.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times SetRows of a calculation-book document, reached through IPlanInCalcBook, with the same row
// set in both benchmarks. TemplateXml packs a workbook and its range IDs into the XML that
// TSession::Open gives to a new document. TRefsServer is the server channel during each benchmark
// and answers in process. One benchmark opens a new document for each pass, the other keeps a
// single document whose rows were filled before timing began.
constexpr int Rows = 1000;

// The server's part: each row gets its reference value.
class TRefsServer : public IServerChannel {
public:
    std::string Execute(const std::string& RequestXml) override {
        const XmlElement Request = Xmlutils::LoadFromXML(RequestXml);
        const XmlElement Reply = Xmlutils::CreateDocumentWithRoot("EXCELREFCALC");
        // A node belongs to its document, so the request's rows are imported into the reply's; the
        // deep copy brings the ROW children along. The row with ZC_BUDGET_ID 7 then gets AMOUNT1
        // "7.5".
        const XmlElement Out = Reply.OwnerDocument().ImportNode(Request.FirstChildElement("ROWS"), true).AsElement();
        Reply.AppendChild(Out);
        for (XmlElement R = Out.FirstChildElement("ROW"); R; R = R.NextSiblingElement("ROW"))
            R.SetAttribute("AMOUNT1", R.GetAttribute("ZC_BUDGET_ID") + ".5");
        return Reply.Xml();
    }
};

// A template book: one empty row, the amount column and one reference column.
std::string TemplateXml() {
    TNOleContainer C(nullptr);
    C.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = C.OleObject().Worksheets().Item(1);
    // Renamed before the defined name below, which refers to the sheet as 'Расчет'.
    S.SetName("Расчет");
    S.SetMacro("Init", ZCExcelDocument_Object::StandardInitMacro);
    S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
    S.Range("A3").SetValue("Бюджет");
    S.Range("B3").SetValue("Сумма");
    S.Range("$3:$3").SetName("Заголовок");
    S.Range("$4:$4").SetName("Строки");
    S.Range("$5:$5").SetName("Итого");
    S.Range("$A:$A").SetName("КолонкаБюджета");
    S.Range("$B:$B").SetName("Сумма");
    // The space is Excel's intersection operator: column B crossed with the rows of Строки, which
    // is B4 alone while the template has its single row.
    S.Range("B5").SetValue("=SUM(Сумма Строки)");
    TStringList Refs;
    Refs.Add("CAPTION=Население,REFNAME=ZC_SRCPARAMVAL");
    ExcelUtils::AddRefColumns(S, Refs);
    return "<CALC_BOOK PARAM_ID=\"1\"><CALC_BOOK><![CDATA[" + EncodeBase64(C.SaveToVariant()) +
           "]]></CALC_BOOK><PARAMS>" + ExcelUtils::GetBookRangeIDs(S, true, "") + "</PARAMS></CALC_BOOK>";
}

// Row 3 carries budget 3, "Бюджет 3" and amount 30. The attribute names must match the KeyFields,
// ColumnHeaders and AmtColumns text in TSession::Open.
XmlElement RowsXml() {
    const XmlElement Rows_ = Xmlutils::CreateDocumentWithRoot("ROWS");
    Rows_.SetAttribute("PARAM_ID", "1");
    for (int I = 1; I <= Rows; ++I) {
        const XmlElement R = Rows_.AppendElement("ROW");
        R.SetAttribute("ZC_BUDGET_ID", std::to_string(I));
        R.SetAttribute("BUDGET_NAME", "Бюджет " + std::to_string(I));
        R.SetAttribute("AMOUNT", std::to_string(I * 10));
    }
    return Rows_;
}

struct TSession {
    TSession() {
        ZCExcelDocument_Object::RegisterStandardInitMacro();
        Kernel.RegisterClass("OPENER", [] { return ComPtr<IClientObject>(MakeComObject<TClientObject>()); });
        Kernel.RegisterClass("ZC_EXCELDOC", [] { return ComPtr<IClientObject>(MakeComObject<TZCExcelDocument>()); });
        Opener = Kernel.CreateTopLevelObject("OPENER", "");
    }
    ~TSession() {
        // References go before the kernel is cleared, the document before its opener, and
        // ProcessReleased runs last.
        Doc = nullptr;
        Opener = nullptr;
        Kernel.Clear();
        Clientobject::ProcessReleased();
    }
    // The result points into Doc, so it is valid only until the next Open or the end of the
    // session.
    IPlanInCalcBook& Open(const std::string& Xml) {
        Doc = Kernel.CreateObject("ZC_EXCELDOC", Opener.Get(), "ZC_EXCELDOC",
                                  "KeyFields=ZC_BUDGET_ID,ColumnHeaders=КолонкаБюджета=BUDGET_NAME,AmtColumns=Сумма=AMOUNT");
        Doc->SetXMLData(Xml);
        return *dynamic_cast<IPlanInCalcBook*>(Doc.Get());
    }
    TKernel Kernel;
    ComPtr<IClientObject> Opener;
    ComPtr<IDocument> Doc;
};

void BM_CalcBookRowsInserted(benchmark::State& State) {
    TRefsServer Server;
    ScopedServerChannel Installed(Server);
    const std::string Xml = TemplateXml();
    const XmlElement Rows_ = RowsXml();
    // Declared after the channel, so the session is destroyed while the channel is still
    // installed.
    TSession Session;
    for (auto _ : State) {
        // Loading the template is not timed. Each pass needs a fresh document, as a second SetRows
        // on the same one would match rows instead of inserting them.
        State.PauseTiming();
        IPlanInCalcBook& Book = Session.Open(Xml);
        State.ResumeTiming();
        Book.SetRows(Rows_);
    }
    State.counters["rows"] = Rows;
}
BENCHMARK(BM_CalcBookRowsInserted)->Unit(benchmark::kMillisecond);

void BM_CalcBookRowsMatched(benchmark::State& State) {
    TRefsServer Server;
    ScopedServerChannel Installed(Server);
    const XmlElement Rows_ = RowsXml();
    TSession Session;
    IPlanInCalcBook& Book = Session.Open(TemplateXml());
    // Inserts the rows before the loop, so each timed call finds all 1,000 keys already on the
    // sheet.
    Book.SetRows(Rows_);
    for (auto _ : State)
        Book.SetRows(Rows_);
    State.counters["rows"] = Rows;
}
BENCHMARK(BM_CalcBookRowsMatched)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
