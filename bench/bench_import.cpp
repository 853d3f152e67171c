// The source-data import of a 200,000-line CSV file (three value columns, a
// territory and an interacting budget per line) into the embedded server
// in-process, against the parse alone: the file's lines read, split into
// records (SplitCSVLines) and each record split into its fields. The import
// should stay within 5x of the parse per line (compare the two ns_per_line).
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.

#include "Indicators/ZCSrcParamValImport1_Form.h"
#include "Planning/PlanningUtils.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/host/Kernel.h"
#include "platform/rtl/Encoding.h"
#include "platform/server/ServerChannel.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserInterface.h"
#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Measures two costs over one generated CSV file: reading and splitting it, and importing it
// through the import form into an in-memory server. The file, the import settings and the
// territory and budget stores are made together on the first call of SourceFile, which both
// benchmarks make before their timed loops. The parse reads just the file, while the import also
// needs the stores, a server holding the named reference records and a user interface that answers
// by itself. The row number ties everything together, since codes, captions and identifiers are
// all computed from it.
constexpr int kLines = 200000;

// The process id keeps parallel runs in separate folders. The executable name is set here too, and
// SourceFile calls Folder before it asks for the settings file name, so that name is requested
// with the temporary folder already in place.
const std::filesystem::path& Folder() {
    static const std::filesystem::path F = [] {
        const std::filesystem::path P =
            std::filesystem::temp_directory_path() / ("zelcor-bench-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(P);
        Application()->SetExeName((P / "host").string());
        return P;
    }();
    return F;
}

// Both the CSV line and the territory record take their code from here, so the two agree for each
// row: row 7 gives 10000007 in both.
std::string Code(int Row) {
    return std::to_string(10000000 + Row);
}

// The file (Windows-1251), the settings and the host's stores of its territories.
const std::string& SourceFile() {
    static const std::string Path = [] {
        std::string Text = "Исходные данные;;;;\r\nпо муниципальным образованиям;;;;\r\n;;;;\r\n;;;;\r\n"
                           "Территория;Код;Население;Дороги;Школы\r\n";
        // A plain line takes at most 55 bytes in UTF-8, where a Cyrillic letter is two bytes, so
        // 64 a line also covers the few longer quoted ones.
        Text.reserve(static_cast<size_t>(kLines) * 64);
        for (int Row = 0; Row < kLines; ++Row) {
            const std::string N = std::to_string(Row);
            // One line in 500 has a quoted name with the delimiter inside it, 400 lines in all, so
            // splitting has to respect quotes and can't just cut at each semicolon.
            if (Row % 500 == 499)
                Text.append("\"Поселение ").append(N).append("; сельское\";");
            else
                Text.append("Поселение ").append(N).append(";");
            // Row 1234 gives code 10001234 and the values "1 2234,5", "257,25" and "25": a space
            // within a number, decimal commas and a whole number.
            Text.append(Code(Row)).append(";1 2").append(std::to_string(Row % 1000)).append(",5;")
                .append(std::to_string(Row % 977)).append(",25;").append(std::to_string(Row % 31)).append("\r\n");
        }
        Text.append("ВСЕГО;;1;2;3\r\n");
        const std::string File = (Folder() / "sources.csv").string();
        Encoding::WriteFileBytes(File, Encoding::ToCodePage(Text, 1251));
        // Keys 3 to 5 are the positions of the value columns, counted from 1. The section names
        // start with BENCH, the text the import benchmark passes to Initialize, and the captions,
        // units and source match the records put by NewServer.
        Encoding::WriteFileBytes(PlanningUtils::ImportSettingsFileName(),
                                 Encoding::ToCodePage("[BENCH_ZC_SRCREFKIND]\r\n3=Население чел.\r\n"
                                                      "4=\"Дорожное хозяйство\" км\r\n5=Образование\r\n"
                                                      "[BENCH_DATE]\r\n3=01.01.2025 YEAR\r\n4=01.01.2025 YEAR\r\n"
                                                      "5=01.01.2025 YEAR\r\n[BENCH_PLANINREFSRC]\r\n3=Росстат\r\n"
                                                      "4=Росстат\r\n5=Росстат\r\n",
                                                      1251));
        // Row 7 becomes territory 1000007 with budget 2000007 pointing to it through TERRITORY_ID.
        // The two identifier ranges don't overlap.
        const XmlElement Territories = Xmlutils::CreateDocumentWithRoot("TERRITORIES");
        const XmlElement Budgets = Xmlutils::CreateDocumentWithRoot("ZC_BUDGETS");
        for (int Row = 0; Row < kLines; ++Row) {
            const XmlElement T = Territories.AppendElement("TERRITORY");
            T.SetAttribute("ID", std::to_string(1000000 + Row));
            T.SetAttribute("CODE", Code(Row));
            T.SetAttribute("CAPTION", "Поселение " + std::to_string(Row));
            const XmlElement B = Budgets.AppendElement("ZC_BUDGET");
            B.SetAttribute("ID", std::to_string(2000000 + Row));
            B.SetAttribute("TERRITORY_ID", std::to_string(1000000 + Row));
        }
        ClientDM().ndsTerritory_->PutXMLData(Territories);
        PlanningDM().ndsZCBudget->PutXMLData(Budgets);
        return File;
    }();
    return Path;
}

// Answers every question Yes; shows nothing.
class TSilentUser : public IUserInterface {
public:
    // Nothing here waits for a person, so a question during the import can't stall the timed run.
    int MessageBox(const std::string&, const std::string&, int) override { return IDYES; }
    void ShowMessage(const std::string&) override {}
    int RunModal(TCustomForm&) override { return mrCancel; }
    void ShowException(const Exception&) override {}
    void SetWaitCursor(bool) override {}
};

// The indicators, units and source the settings name, in a new in-memory server.
std::shared_ptr<TAppServer> NewServer() {
    auto Server = std::make_shared<TAppServer>(":memory:");
    const struct {
        const char* Ref;
        const char* ID;
        const char* Field;
        const char* Caption;
    } Records[] = {{"ZC_SRCREFKIND", "284", "CAPTION", "Население"},
                   {"ZC_SRCREFKIND", "288", "CAPTION", "Дорожное хозяйство"},
                   {"ZC_SRCREFKIND", "285", "CAPTION", "Образование"},
                   {"UNIT", "1", "NAME", "чел."},
                   {"UNIT", "3", "NAME", "км"},
                   {"PLANINREFSRC", "1", "CAPTION", "Росстат"}};
    for (const auto& R : Records) {
        // Runs once per record, so ZC_SRCREFKIND is registered three times; the reference is
        // registered before its record is put.
        Server->RegisterReference(R.Ref);
        const XmlElement Record = Xmlutils::CreateDocumentWithRoot(R.Ref);
        Record.SetAttribute("ID", R.ID);
        Record.SetAttribute("VERSION", "1");
        Record.SetAttribute(R.Field, R.Caption);
        Server->PutRecord(R.Ref, Record);
    }
    return Server;
}

void BM_ParseAlone(benchmark::State& State) {
    const std::string& File = SourceFile();
    for (auto _ : State) {
        TStringList Lines;
        TStringList Delta;
        Lines.LoadFromFile(File);
        // Works on Lines in place, and the loop below reads each resulting record back as comma
        // text.
        PlanningUtils::SplitCSVLines(&Lines, '"', ';', &Delta, PlanningUtils::TQuotedEmptyField::Quotes);
        TStringList Fields;
        int64_t Count = 0;
        for (int I = 0; I < Lines.Count(); ++I) {
            Fields.SetCommaText(Lines[I]);
            Count += Fields.Count();
        }
        benchmark::DoNotOptimize(Count);
    }
    // The inverted rate is seconds per line: 10 iterations in one second are 2,000,000 lines,
    // giving 0.0000005, or 500 ns.
    State.counters["ns_per_line"] =
        benchmark::Counter(double(State.iterations()) * kLines, benchmark::Counter::kIsRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond);

void BM_ImportIntoTheEmbeddedServer(benchmark::State& State) {
    const std::string& File = SourceFile();
    ScopedUserInterface User(std::make_shared<TSilentUser>());
    TComServer Com;
    TKernel Kernel(&Com);
    int Added = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Each iteration gets a new server, so no import meets records left by the one before.
        // Building it and the module is kept out of the timing.
        ScopedServerChannel Channel(NewServer());
        ComPtr<IClientObject> Module = MakeComObject<TZCSrcParamValImport1Module>();
        Module->Initialize(&Kernel, nullptr, "ZCSrcParamValImport1Module", "BENCH", "");
        auto* Form = dynamic_cast<TfrmZCSrcParamValImport1*>(dynamic_cast<TClientObject*>(Module.Get())->Form());
        // A task runs, as "Применить" marks it.
        Form->SetProcessStopped(false);
        State.ResumeTiming();
        int Skipped = 0;
        bool Ask = true;
        // A nonzero result or a single skipped line marks the run as failed, so a partial import
        // isn't reported as a fast one.
        if (Form->ImportFile(File, Added, Skipped, Ask) != 0 || Skipped != 0)
            State.SkipWithError("the import did not run to its end");
        State.PauseTiming();
        // Releases the module while its server channel is still installed and the clock is
        // stopped. Form is a raw pointer obtained from the module and must not be used after this.
        Module = nullptr;
        State.ResumeTiming();
    }
    State.counters["records"] = Added;
    // Divides by the same kLines as the parse, leaving the five heading lines and the total line
    // uncounted in both, so the two figures compare directly.
    State.counters["ns_per_line"] =
        benchmark::Counter(double(State.iterations()) * kLines, benchmark::Counter::kIsRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportIntoTheEmbeddedServer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
