// Loading the grant workstation for a fund of five parts of five stages each,
// ten normatives and the budget-provision view (every column of the pool
// shown) with 1,000 recipient budgets, against the bare parse of the same
// lines' record XML: (a) parse the lines list; (b) RefreshData, which reads
// the grant record, the structure, the normatives and the lines and lays the
// fund out. The load should stay within 4x of the parse. And the memory the
// opened workstation holds against the size of the lines' text.
// Saving the same workstation: (c) serialise the perform request's record
// XML bare; (d) SaveData, which builds that request from the grant record
// and every line (rounded amounts, calculated values) and sends it. The
// save should stay within 3x of the bare serialisation.

#include "Transfers/ZCFFPGrant_Form.h"
#include "bench/BenchMemory.h"
#include "bench/BenchParse.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/Xmlutils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int BudgetCount = 1000;

std::string Attr(const std::string& Name, const std::string& Value) {
    return " " + Name + "=\"" + Value + "\"";
}

std::string Control(int Tab, int Row, const std::string& Class, const std::string& Value) {
    return "<ZC_FUND_LINE2" + Attr("TAB", std::to_string(Tab)) +
           Attr("CONTROL_ROW", std::to_string(Row)) + Attr("CONTROL_COL", "1") +
           Attr("CONTROL_CLASSNAME", Class) + Attr("CONTROL_VALUE", Value) + "/>";
}

// Five parts, each in five stages; stage 5 of part 5 is the active one.
std::string PartsXml() {
    std::string s = "<ZC_FFPGRANT><ZC_FUND_LINE2>";
    for (int P = 1; P <= 5; ++P) {
        s += Control(0, P, "TTzMaskEdit", "Часть фонда " + std::to_string(P));
        s += Control(0, P, "TCheckBox", "1");
        for (int S = 1; S <= 5; ++S) {
            s += Control(P, S, "TTzMaskEdit", "Этап " + std::to_string(S));
            s += Control(P, S, "TTzNumEdit", S == 1 ? "20" : "");
            s += Control(P, S, "TCheckBox", P == 5 && S == 5 ? "1" : "0");
        }
    }
    return s + "</ZC_FUND_LINE2></ZC_FFPGRANT>";
}

std::string NormsXml() {
    std::string s = "<ZC_FFPGRANT><ZC_FUND_LINE1>";
    for (int N = 0; N < 10; ++N)
        s += "<ZC_FUND_LINE1" + Attr("CAPTION", "Налог " + std::to_string(N + 1)) +
             Attr("KADMD_CODE", "182") + Attr("KD_CODE", std::to_string(10102010 + N)) +
             Attr("KESD_CODE", "110") + Attr("LINE_NUMBER", std::to_string(2 * N + 1)) + "/>";
    return s + "</ZC_FUND_LINE1></ZC_FFPGRANT>";
}

std::string Amount(int Line, int Column) {
    return std::to_string((Line * 37 + Column * 11) % 100000) + "." +
           std::to_string((Line + Column) % 100);
}

// One line per budget with every stored field of the pool.
std::string LinesXml() {
    std::string s = "<LIST ref_name=\"ZC_FFPGRANT_LINE\"" +
                    Attr("RECORD_COUNT", std::to_string(BudgetCount)) + ">";
    for (int L = 0; L < BudgetCount; ++L) {
        s += "<ZC_FFPGRANT_LINE" + Attr("ZC_FFPGRANT_ID", "55") +
             Attr("ZC_BUDGET_ID", std::to_string(1000 + L)) +
             Attr("BUDGET_ID", std::to_string(5000 + L)) +
             Attr("INP", "0." + std::to_string(100000 + L)) +
             Attr("IBR", "1." + std::to_string(200000 + L)) + Attr("NPAMOUNT", Amount(L, 0));
        int C = 1;
        for (const char* Name : {"BUDGCORRECT2", "BUDGCORRECT3", "ADITIONALNORM",
                                 "NEGTRANSFERTAMOUNT", "RELBUDGPROVISION", "BUDGPROVISION"})
            s += Attr(Name, Amount(L, C++));
        for (int N = 1; N <= 50; ++N)
            s += Attr("PART" + std::to_string(N), Amount(L, C++));
        for (int P = 1; P <= 5; ++P)
            s += Attr("LEVELLING" + std::to_string(P), Amount(L, C++));
        for (int N = 1; N <= 20; ++N)
            s += Attr("NORM" + std::to_string(N), Amount(L, C++));
        s += "/>";
    }
    return s + "</LIST>";
}

const std::string& Lines() {
    static const std::string Text = LinesXml();
    return Text;
}

// Answers the workstation's four requests with the texts above.
class TGrantChannel : public IServerChannel {
public:
    std::string Execute(const std::string& Request) override {
        if (Request.rfind("<TASK>", 0) == 0) {
            if (KeepSave)
                LastSave = Request;
            return "<TASK/>";
        }
        if (Request.find("ZC_FFPGRANT_LINE") != std::string::npos)
            return Lines();
        if (Request.find("get_fund_parts_xml") != std::string::npos)
            return FParts;
        if (Request.find("get_fund_norms_xml") != std::string::npos)
            return FNorms;
        if (Request.find("get_id") != std::string::npos)
            return R"(<ZC_FFPGRANT ID="55" FUNDAMOUNT="1000000" PART1_AMT="200000" PART2_AMT="200000")"
                   R"( PART3_AMT="200000" PART4_AMT="200000" PART5_AMT="200000"/>)";
        return "<EMPTY/>";
    }

    // The last perform request, while KeepSave.
    bool KeepSave = false;
    std::string LastSave;

private:
    std::string FParts = PartsXml();
    std::string FNorms = NormsXml();
};

void FillStores() {
    SysDM().Reset();
    PlanningDM().ndsZCFund->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><ZC_FUND ID="7" CAPTION="Фонд" NO_BUDGPROVISION="0" IS_PARTS="1" IS_NORMS="1")"
        R"( IS_CALC_TOTAL="0" ACCESSORY_MUNICIPAL="0"/></LIST>)"));
    std::string Budgets = "<LIST>";
    std::string Hosts = "<LIST>";
    for (int L = 0; L < BudgetCount; ++L) {
        Budgets += "<ZC_BUDGET" + Attr("ID", std::to_string(1000 + L)) +
                   Attr("BUDGET_ID", std::to_string(5000 + L)) +
                   Attr("BUDGET_NAME", "Бюджет муниципального образования № " + std::to_string(L)) +
                   Attr("BUDGLEVEL_ID", "4") + "/>";
        Hosts += "<BUDGET" + Attr("ID", std::to_string(5000 + L)) + Attr("TERRITORY_ID", "1") +
                 Attr("BUDGLEVEL_ID", "4") + "/>";
    }
    PlanningDM().ndsZCBudget->PutXMLData(Xmlutils::LoadFromXML(Budgets + "</LIST>"));
    ExpenseDM().ndsBudget_->PutXMLData(Xmlutils::LoadFromXML(Hosts + "</LIST>"));
    ExpenseDM().ndsBudgLevel_->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><BUDGLEVEL ID="4" CAPTION="Бюджет муниципального района"/></LIST>)"));
    ClientDM().ndsTerritory_->PutXMLData(Xmlutils::LoadFromXML(
        R"(<LIST><TERRITORY ID="1" CODE="69000000" CAPTION="Область"/></LIST>)"));
}

// (a) The bare parse of the lines' record XML.
void BM_ParseGrantLines(benchmark::State& state) {
    bench_parse::ParseEachIteration(state, Lines());
}
BENCHMARK(BM_ParseGrantLines)->Unit(benchmark::kMillisecond);

// The workstation opened on the fund's lines, every column shown.
std::unique_ptr<TfrmZCFFPGrantList> OpenWorkstation(benchmark::State& state) {
    std::unique_ptr<TfrmZCFFPGrantList> Form = MakeForm<TfrmZCFFPGrantList>();
    Form->Init(nullptr, "", false);
    TStringList Filter;
    Filter.Add("CCFilter.Фонд Параметр=7");
    Filter.Add("CCFilter.Версия зелькора Параметр=3");
    Filter.Add("CCFilter.Выпадающий список Период Параметр=0");
    Form->loadFilterParams(Filter.CommaText(), false);
    if (Form->frEditor->cdsLines->RecordCount() != BudgetCount)
        state.SkipWithError("the lines were not loaded");
    return Form;
}

// (b) The workstation's load of the same lines.
void BM_LoadGrantWorkstation(benchmark::State& state) {
    FillStores();
    TGrantChannel Channel;
    ScopedServerChannel Installed(Channel);
    std::unique_ptr<TfrmZCFFPGrantList> Form = OpenWorkstation(state);
    for (auto _ : state)
        Form->RefreshData();
    state.counters["shown_columns"] =
        static_cast<double>(Form->frEditor->Grid->VisibleColumnCount());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Lines().size()));
}
BENCHMARK(BM_LoadGrantWorkstation)->Unit(benchmark::kMillisecond);

// (c) The perform request of the save, serialised from its DOM.
void BM_SerialiseGrantSave(benchmark::State& state) {
    FillStores();
    TGrantChannel Channel;
    ScopedServerChannel Installed(Channel);
    std::unique_ptr<TfrmZCFFPGrantList> Form = OpenWorkstation(state);
    Channel.KeepSave = true;
    Form->SaveData();
    const XmlDocument Doc = XmlDocument::Create();
    if (Channel.LastSave.empty() || !Doc.LoadXML(Channel.LastSave))
        state.SkipWithError("no perform request");
    for (auto _ : state) {
        std::string Text = Doc.DocumentElement().Xml();
        benchmark::DoNotOptimize(Text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Channel.LastSave.size()));
}
BENCHMARK(BM_SerialiseGrantSave)->Unit(benchmark::kMillisecond);

// (d) SaveData of the thousand lines with every column shown.
void BM_SaveGrantWorkstation(benchmark::State& state) {
    FillStores();
    TGrantChannel Channel;
    ScopedServerChannel Installed(Channel);
    std::unique_ptr<TfrmZCFFPGrantList> Form = OpenWorkstation(state);
    Channel.KeepSave = true;
    Form->SaveData();
    const size_t Size = Channel.LastSave.size();
    Channel.KeepSave = false;
    if (Channel.LastSave.find("LINEFUNDAMOUNT") == std::string::npos)
        state.SkipWithError("the lines were not saved");
    for (auto _ : state)
        Form->SaveData();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size));
}
BENCHMARK(BM_SaveGrantWorkstation)->Unit(benchmark::kMillisecond);

// The workstation opened and loaded, then closed; the host's stores are the
// host's, filled before.
void BM_PeakMemory_GrantWorkstation(benchmark::State& state) {
    FillStores();
    TGrantChannel Channel;
    ScopedServerChannel Installed(Channel);
    const size_t TextBytes = Lines().size(); // made before the measure
    bench_memory::TPeakMemory Memory;
    uint64_t Peak = 0, Held = 0;
    for (auto _ : state) {
        Memory.Start();
        {
            const std::unique_ptr<TfrmZCFFPGrantList> Form = OpenWorkstation(state);
            Held = std::max(Held, Memory.Held());
        }
        Peak = std::max(Peak, Memory.Increase());
    }
    bench_memory::ReportAgainstText(state, TextBytes, Peak, Held);
}
BENCHMARK(BM_PeakMemory_GrantWorkstation)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
