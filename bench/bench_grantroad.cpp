// The grant road of a fund of 1,000 budgets on the embedded server, as zchost
// runs it (zchost --seed-budgets 1000 examples/grant.zcs): the bundled seed
// with the generated budgets in SQLite, the workstation on fund 163, version
// 151, the first planning year. Each phase against the bare data work of the
// same XML:
//   load   RefreshData (the grant record, the structure, the normatives and
//          the lines read from the server and laid out)    vs  the XML passes
//          of the lines on their way (parse, write, parse);
//   totals the footer sums of every shown amount column      vs  the parse of
//          the lines' reply;
//   save   SaveData (the perform request built from the lines, sent, parsed
//          and stored by the server)                         vs  the XML passes
//          of the request (write, parse, write the stored record);
//   print  actPrint (the three planning years loaded and laid out for the
//          register, sent, the .xlsx written)                 vs  the XML passes
//          of the register's request and reply (write, parse, write, parse).
// The slowest phase should stay within 5x of its bare work.

#include "Transfers/ZCFFPGrant_Form.h"
#include "bench/BenchParse.h"
#include "platform/host/Stdlistform.h"
#include "platform/reports/ReportTemplates.h"
#include "platform/reports/Tzexcelrep.h"
#include "platform/rtl/DateUtils.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Analysis_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"
#include "platform/xml/XmlDom.h"
#include "server/AppServer.h"
#include "server/SeedBudgets.h"
#include "tests/support/ReportsFolder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

constexpr int32_t BudgetCount = 1000;

// The embedded server between the workstation and SQLite, keeping the texts
// of the lines' reply and of the save's request.
class TRoadChannel : public IServerChannel {
public:
    TRoadChannel() : FServer(":memory:") {
        FServer.LoadSeed(ZELCOR_EXAMPLES "/seed");
        SeedBudgets::AddBudgets(FServer, BudgetCount);
    }
    std::string Execute(const std::string& Request) override {
        std::string Reply = FServer.Execute(Request);
        const bool LinesList = Request.find("ref_name=\"ZC_FFPGRANT_LINE\" action=\"list\"") != std::string::npos;
        if (LinesList)
            LinesReply = Reply;
        if (Request.rfind("<TASK>", 0) == 0)
            SaveRequest = Request;
        if (Request.rfind("<REP_CUSTOMCALC", 0) == 0) {
            PrintRequest = Request;
            PrintReply = Reply;
        }
        return Reply;
    }

    std::string LinesReply;
    std::string SaveRequest;
    std::string PrintRequest;
    std::string PrintReply;

private:
    TAppServer FServer;
};

// The host's context and its data modules reading their stores from the server.
void ConnectHost() {
    for (TRefDataModule* Module : std::initializer_list<TRefDataModule*>{
             &SysDM(), &PlanningDM(), &AnalysisDM(), &ClientDM(), &ExpenseDM(), &StdDM()}) {
        Module->ClearStores();
        Module->SetRefetchHandler([](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); });
    }
    SysDM().SetBudgetID(1);
    SysDM().SetWorkYear(2025);
    SysDM().SetWorkDate(EncodeDate(2025, 1, 1));
}

// The road's filter: fund 163, version 151, the first planning year.
std::unique_ptr<TfrmZCFFPGrantList> OpenWorkstation(benchmark::State& state) {
    std::unique_ptr<TfrmZCFFPGrantList> Form = MakeForm<TfrmZCFFPGrantList>();
    Form->Init(nullptr, "", false);
    TStringList Filter;
    Filter.Add("CCFilter.Фонд Параметр=" + std::to_string(SeedBudgets::FundID));
    Filter.Add("CCFilter.Версия зелькора Параметр=151");
    Filter.Add("CCFilter.Выпадающий список Период Параметр=0");
    Form->loadFilterParams(Filter.CommaText(), false);
    if (Form->frEditor->cdsLines->RecordCount() < BudgetCount)
        state.SkipWithError("the lines were not loaded");
    return Form;
}

struct TRoad {
    TRoadChannel Channel;
    ScopedServerChannel Installed{Channel};
    std::unique_ptr<TfrmZCFFPGrantList> Form;
    explicit TRoad(benchmark::State& state) {
        ConnectHost();
        Form = OpenWorkstation(state);
    }
};

// The XML passes a load cannot do without: the server parses the stored
// grant and writes the lines' reply, the workstation parses it.
void BM_GrantRoad_LoadXmlPasses(benchmark::State& state) {
    TRoad Road(state);
    const std::string Text = Road.Channel.LinesReply;
    for (auto _ : state) {
        const XmlDocument Stored = XmlDocument::Create();
        Stored.LoadXML(Text);
        const std::string Reply = Stored.DocumentElement().Xml();
        const XmlDocument Read = XmlDocument::Create();
        if (!Read.LoadXML(Reply))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(Read.DocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text.size()));
}
BENCHMARK(BM_GrantRoad_LoadXmlPasses)->Unit(benchmark::kMillisecond);

// The parse of the lines' reply alone: what the totals' data is read from.
void BM_GrantRoad_ParseLines(benchmark::State& state) {
    TRoad Road(state);
    bench_parse::ParseEachIteration(state, Road.Channel.LinesReply);
}
BENCHMARK(BM_GrantRoad_ParseLines)->Unit(benchmark::kMillisecond);

void BM_GrantRoad_Load(benchmark::State& state) {
    TRoad Road(state);
    for (auto _ : state)
        Road.Form->RefreshData();
    state.counters["lines"] = static_cast<double>(Road.Form->frEditor->cdsLines->RecordCount());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Road.Channel.LinesReply.size()));
}
BENCHMARK(BM_GrantRoad_Load)->Unit(benchmark::kMillisecond);

// The footer totals: every amount column the grid shows, summed over the lines.
void BM_GrantRoad_Totals(benchmark::State& state) {
    TRoad Road(state);
    TDBGridEh* Grid = Road.Form->frEditor->Grid;
    TFieldArr Fields;
    for (int I = 0; I < Grid->Columns().Count(); ++I)
        if (TField* Field = Grid->Columns()[I]->Field();
            Field != nullptr && Grid->Columns()[I]->Visible() &&
            (Field->DataType() == ftCurrency || Field->DataType() == ftBCD || Field->DataType() == ftFMTBcd))
            Fields.push_back({Field, Currency()});
    for (auto _ : state) {
        for (TFieldRec& Rec : Fields)
            Rec.Sum = Currency();
        Road.Form->GetFieldsSum(Fields, false);
        benchmark::DoNotOptimize(Fields.front().Sum);
    }
    state.counters["columns"] = static_cast<double>(Fields.size());
}
BENCHMARK(BM_GrantRoad_Totals)->Unit(benchmark::kMillisecond);

// The XML passes a save cannot do without: the workstation writes the
// request, the server parses it and writes the record it stores.
void BM_GrantRoad_SaveXmlPasses(benchmark::State& state) {
    TRoad Road(state);
    Road.Form->SaveData();
    const XmlDocument Request = XmlDocument::Create();
    if (Road.Channel.SaveRequest.empty() || !Request.LoadXML(Road.Channel.SaveRequest))
        state.SkipWithError("no perform request");
    for (auto _ : state) {
        const std::string Text = Request.DocumentElement().Xml();
        const XmlDocument Received = XmlDocument::Create();
        Received.LoadXML(Text);
        std::string Stored = Received.DocumentElement().FirstChildElement().FirstChildElement().Xml();
        benchmark::DoNotOptimize(Stored);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Road.Channel.SaveRequest.size()));
}
BENCHMARK(BM_GrantRoad_SaveXmlPasses)->Unit(benchmark::kMillisecond);

void BM_GrantRoad_Save(benchmark::State& state) {
    TRoad Road(state);
    for (auto _ : state)
        Road.Form->SaveData();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Road.Channel.SaveRequest.size()));
}
BENCHMARK(BM_GrantRoad_Save)->Unit(benchmark::kMillisecond);

// The XML passes a print cannot do without: the workstation writes the
// register's request, the server parses it and writes the report, the
// workstation parses that.
void BM_GrantRoad_PrintXmlPasses(benchmark::State& state) {
    TReportsFolder Folders("zelcor-bench-grantroad");
    TRoad Road(state);
    Road.Form->actPrint->Execute();
    const XmlDocument Request = XmlDocument::Create();
    if (Road.Channel.PrintRequest.empty() || !Request.LoadXML(Road.Channel.PrintRequest))
        state.SkipWithError("no print request");
    const XmlDocument Reply = XmlDocument::Create();
    if (!Reply.LoadXML(Road.Channel.PrintReply))
        state.SkipWithError("no print reply");
    for (auto _ : state) {
        const XmlDocument Received = XmlDocument::Create();
        Received.LoadXML(Request.DocumentElement().Xml());
        const XmlDocument Report = XmlDocument::Create();
        Report.LoadXML(Reply.DocumentElement().Xml());
        benchmark::DoNotOptimize(Report.DocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(
        state.iterations() * (Road.Channel.PrintRequest.size() + Road.Channel.PrintReply.size())));
}
BENCHMARK(BM_GrantRoad_PrintXmlPasses)->Unit(benchmark::kMillisecond);

// ZELCOR_BENCH_DUMP=DIR keeps the last print's request and register in DIR,
// so a change to the print can be shown to leave both byte for byte.
void DumpPrint(const TRoad& Road) {
    const char* Dir = std::getenv("ZELCOR_BENCH_DUMP");
    if (Dir == nullptr || *Dir == 0)
        return;
    const std::filesystem::path Folder(Dir);
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / "print-request.xml", std::ios::binary) << Road.Channel.PrintRequest;
    std::filesystem::copy_file(Road.Form->TzExcelRep->LastReport(), Folder / "register.xlsx",
                               std::filesystem::copy_options::overwrite_existing);
}

void BM_GrantRoad_Print(benchmark::State& state) {
    TReportsFolder Folders("zelcor-bench-grantroad");
    TRoad Road(state);
    for (auto _ : state)
        Road.Form->actPrint->Execute();
    if (Road.Form->TzExcelRep->LastReport().empty())
        state.SkipWithError("no register written");
    else
        DumpPrint(Road);
    state.SetBytesProcessed(static_cast<int64_t>(
        state.iterations() * (Road.Channel.PrintRequest.size() + Road.Channel.PrintReply.size())));
}
BENCHMARK(BM_GrantRoad_Print)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
