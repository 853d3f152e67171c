// The indicator-values workstation with 5,000 budget rows of 70 indicators
// (~7 MB of record XML): loading the rows into the lines frame (the reply
// parsed, the server store filled, the lines with their change columns
// made and shown) and saving them (the rows walked, the request written),
// against the bare DOM parse and serialise of the same record XML. The load
// and the save together should stay within 3x of the bare round trip.

#include "Indicators/ZCParamValList_Form.h"
#include "platform/com/ComObject.h"
#include "platform/host/Kernel.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/Xmlutils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int RowCount = 5000;

// The server's list of the rows: the keys, the amounts and seventy values.
const std::string& RowsXml() {
    static const std::string Text = [] {
        std::string S = R"(<LIST ref_name="ZC_PARAMVAL" RECORD_COUNT=")" + std::to_string(RowCount) + R"(">)";
        for (int R = 0; R < RowCount; ++R) {
            const std::string ID = std::to_string(1000 + R);
            S += R"(<ZC_PARAMVAL ID=")" + ID + R"(" VERSION="1" ZC_VER_ID="3" ZC_FUND_ID="7")"
                 R"( ZC_PARAMVALTYPE_ID="4" ZC_BUDGET_ID=")" + ID + R"(" PERIOD="0" VALAMOUNT=")" +
                 std::to_string(R % 97) + R"(.125" NPAMOUNT="0" BUDGET_ID=")" + ID +
                 R"(" BUDGET_PARENT_ID="1")";
            for (int N = 1; N <= ParamValColumnCount; ++N)
                S += " PARAMVAL" + std::to_string(N) + "=\"" + std::to_string(R * 7 + N) + "." +
                     std::to_string(N % 10) + "5\"";
            S += "/>";
        }
        return S + "</LIST>";
    }();
    return Text;
}

// Answers the workstation's requests without a server's work: the rows, no
// totals, and any save.
class TRowsChannel : public IServerChannel {
public:
    std::string Execute(const std::string& Request) override {
        if (Request.find(R"(action="list")") != std::string::npos)
            return RowsXml();
        if (Request.find("get_totals") != std::string::npos)
            return "<ZC_PARAMVAL_TOTALS/>";
        SavedBytes = Request.size();
        return "<TASK/>";
    }
    size_t SavedBytes = 0;
};

// A workstation of type 4 over a fund that captions all seventy columns.
class TWorkstation {
public:
    TWorkstation() : FChannel(std::make_shared<TRowsChannel>()), FInstalled(FChannel) {
        std::string Captions;
        for (int N = 1; N <= ParamValColumnCount; ++N)
            Captions += (N > 1 ? ";" : "") + std::string("Показатель ") + std::to_string(N);
        const XmlElement Funds = Xmlutils::CreateDocumentWithRoot("LIST");
        Funds.AppendElement("ZC_FUND").SetAttributes({{"ID", "7"}, {"VAL_CAPTION", Captions}});
        PlanningDM().ndsZCFund->PutXMLData(Funds);
        FKernel.RegisterClass("ZCParamValModule",
                              [] { return ComPtr<IClientObject>(MakeComObject<TZCParamValModule>()); });
        FObject = FKernel.CreateTopLevelObject("ZCParamValModule", "PARAMVALTYPE=4,FUNDID=7,VERID=3,PERIOD=0");
        Form = dynamic_cast<TfrmZCParamValList*>(dynamic_cast<TClientObject*>(FObject.Get())->Form());
        Form->Show();
    }
    ~TWorkstation() {
        FObject = nullptr;
        FKernel.Clear();
        PlanningDM().ClearStores();
    }
    TfrmZCParamValList* Form = nullptr;
    TRowsChannel& Channel() { return *FChannel; }

private:
    std::shared_ptr<TRowsChannel> FChannel;
    ScopedServerChannel FInstalled;
    TKernel FKernel;
    ComPtr<IClientObject> FObject;
};

// (a) The DOM alone: the rows parsed and written back.
void BM_Bare_ParseSerialise(benchmark::State& state) {
    const std::string& Text = RowsXml();
    for (auto _ : state) {
        const XmlDocument Doc = XmlDocument::Create();
        if (!Doc.LoadXML(Text))
            state.SkipWithError("parse failed");
        std::string Out = Doc.Xml();
        benchmark::DoNotOptimize(Out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text.size()));
}
BENCHMARK(BM_Bare_ParseSerialise)->Unit(benchmark::kMillisecond);

// (b) The workstation: the lines loaded and saved.
void BM_Workstation_LoadSave(benchmark::State& state) {
    TWorkstation W;
    for (auto _ : state) {
        W.Form->frEditor->Refresh();
        W.Form->SaveParamValues();
    }
    if (W.Form->frEditor->LinesDataStore->GetRecordCount() != RowCount)
        state.SkipWithError("rows lost");
    state.counters["request_MB"] = static_cast<double>(W.Channel().SavedBytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RowsXml().size()));
}
BENCHMARK(BM_Workstation_LoadSave)->Unit(benchmark::kMillisecond);

// Each half alone, to see where the time goes.
void BM_Workstation_Load(benchmark::State& state) {
    TWorkstation W;
    for (auto _ : state)
        W.Form->frEditor->Refresh();
}
BENCHMARK(BM_Workstation_Load)->Unit(benchmark::kMillisecond);

void BM_Workstation_Save(benchmark::State& state) {
    TWorkstation W;
    for (auto _ : state)
        W.Form->SaveParamValues();
}
BENCHMARK(BM_Workstation_Save)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
