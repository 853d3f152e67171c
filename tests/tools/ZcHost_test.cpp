// zchost played in-process: the demo session against an in-memory database,
// and the refusals a script meets, with the records checked on the server.

#include "tools/zchost/ZcHost.h"

#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for tests that play scripts through a host. It holds settings but no host: a test
// adjusts Options first and then constructs its own TZcHost, since an option changed after that
// point would come too late for the constructor. Out is a member, so it outlives the hosts
// declared in a test body, and hosts made in one test print into the same transcript.
class ZcHostTest : public ::testing::Test {
protected:
    // Gives the test a private folder and an in-memory database, so that tests do not see one
    // another's records, registry or settings. A fatal failure here makes the framework skip the
    // test body.
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zc_host_XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, which is why it gets
        // the string's own buffer and why Dir is assigned after the call. On failure it returns
        // null, and Dir must not be taken from the unfilled template.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        // A database in memory goes with its host, so a second host built from the same Options
        // starts from the seed again. The test that needs records to survive a host puts a file
        // path here instead.
        Options.DatabasePath = ":memory:";
        // The registry and settings files are directed into the temporary folder, so that a run
        // leaves the user's own alone and TearDown removes them with the rest.
        Options.RegistryPath = (Dir / "registry.txt").string();
        Options.SettingsPath = (Dir / "settings.txt").string();
    }
    // Runs after a failed ASSERT in the test body too. The hosts are locals of that body and are
    // already destroyed by then, so no host is still working with files in the folder when it
    // goes.
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Plays a script held in a string and returns its exit code. The name given here, s.zcs, is
    // what the expected messages begin with, as in "s.zcs:3: ", where 3 is the script line counted
    // from 1 with blank and comment lines included. The transcript is not cleared here, so
    // consecutive calls add to Out.
    int Run(TZcHost& Host, const std::string& Script) {
        std::istringstream In(Script);
        return Host.RunScript(In, "s.zcs", ZELCOR_EXAMPLES);
    }
    // Runs a script on a fresh transcript: its exit code and parts of what it printed.
    void RunExpecting(TZcHost& Host, const std::string& Script, int Code,
                      const std::vector<std::string>& Parts) {
        // Without this, text printed by an earlier case could satisfy the checks of the next one.
        // It also means that a caller must finish examining a previous transcript before calling.
        Out.str("");
        // A non-fatal check, so that on a wrong exit code the missing parts are reported as well;
        // the whole transcript is attached because it shows where the script stopped.
        EXPECT_EQ(Run(Host, Script), Code) << Out.str();
        // The parts are looked up independently, each from the start of the transcript, so their
        // order is not checked. Where order matters, the lines have to be joined into one part
        // with "\n" between them.
        for (const std::string& Part : Parts)
            EXPECT_THAT(Out.str(), HasSubstr(Part));
    }

    std::filesystem::path Dir;
    // Read when a host is constructed; a test that needs a report folder, a host folder, typed
    // input or a database file sets it before that.
    TZcHostOptions Options;
    std::ostringstream Out;
};

// Plays the indicators script once, then checks two things separately: what the server holds, and
// what the user was shown. A record could be stored properly and still be listed wrongly, or the
// reverse.
TEST_F(ZcHostTest, IndicatorsSessionOpensTheListsOnTheSeedAndSaves) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/indicators.zcs");
    // A stream that failed to open yields no lines, so without this check a missing script would
    // look like an empty one and the failure would surface later, far from its cause.
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "indicators.zcs", ZELCOR_EXAMPLES), 0) << Out.str();

    // A reference into the host, so the server is usable for as long as Host lives. The records
    // are read here after the script has ended, which shows what was stored rather than what a
    // form still held.
    TAppServer& Server = Host.Server();
    EXPECT_EQ(Server.ReadRecord("ZC_PARAMVALTYPE", 3).GetAttribute("DESCRIPTION"),
              "Поправочные коэффициенты методик распределения трансфертов");
    const auto Groups = Server.ListRecords("ZC_SRCREFKIND", {{"CAPTION", "Здравоохранение"}});
    // Fatal on purpose: front() of an empty vector is undefined, so the test must stop here if the
    // group was not saved.
    ASSERT_EQ(Groups.size(), 1u) << Out.str();
    EXPECT_EQ(Groups.front().GetAttribute("PARENT_ID"), "283");
    // The lists show the seed: the group tree and the source-data records, filtered on the server.
    EXPECT_THAT(Out.str(), HasSubstr("  окно объекта: Группы показателей\n"));
    EXPECT_THAT(Out.str(), HasSubstr("    \"Экономические показатели\"\n    \"Налоговая база\"\n"));
    EXPECT_THAT(Out.str(), HasSubstr("    \"Численность детей в возрасте 5–18 лет\",Росстат,НЕТ,\"3 квартал 2024 г.\",чел.,,,НЕТ,\n"));
    // Keeps the transcript from the echo of the check box onwards. The earlier part does contain a
    // "Росстат" row, as the expectation above requires, so its absence can be tested only on what
    // was printed after the filter changed.
    const std::string AfterCheck = Out.str().substr(Out.str().find("> check chkForAllBudgets 1"));
    EXPECT_THAT(AfterCheck, HasSubstr("\"Протяженность автомобильных дорог местного значения\""));
    EXPECT_THAT(AfterCheck, Not(HasSubstr("Росстат")));
    // The record document: budgets picked one by one and by group become lines once each.
    std::vector<std::string> Budgets;
    // The line container and its rows share one tag name, so the first ZC_SRCPARAMVAL_LINE child
    // is the container and its direct children are the rows. Writing a row as budget=value lets
    // one comparison cover membership, values and order.
    for (const XmlElement& Line : Xmlutils::GetChildElements(
             Server.ReadRecord("ZC_SRCPARAMVAL", 291).FirstChildElement("ZC_SRCPARAMVAL_LINE")))
        Budgets.push_back(Line.GetAttribute("ZC_BUDGET_ID") + "=" + Line.GetAttribute("PARAM_VALUE"));
    // ElementsAre also fixes the length and the order. The three budgets at the end have the value
    // 0, and a budget that had been picked both singly and through its group, but added twice,
    // would appear here as an extra entry.
    EXPECT_THAT(Budgets, ::testing::ElementsAre("101=18250", "102=9432", "103=27814", "109=104560", "110=61230",
                                                "104=0", "111=0", "112=0"));
    const XmlElement Monitoring = Server.ReadRecord("ZC_SRCPARAMVAL", 295);
    EXPECT_EQ(Monitoring.GetAttribute("INPUT_DATE"), "2024-05-21");
    EXPECT_EQ(Monitoring.GetAttribute("IS_MONITORING"), "1");
    // A new record is stored with version 1 and a save raises it by one, so 2 means that this
    // record was saved a single time during the session. A refused attempt, such as the one for
    // the empty date below, must not count.
    EXPECT_EQ(Monitoring.GetAttribute("VERSION"), "2");
    EXPECT_THAT(Out.str(), HasSubstr("  ошибка (ожидаемая): Заполните поле \"Дата ввода\"\n"));
    EXPECT_THAT(Out.str(), HasSubstr(R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="101,102" PARAM_VALUE="12.5" ORG_ID="0")"));
    EXPECT_THAT(Out.str(), HasSubstr("  ошибка (ожидаемая): Не выбрана территория\n"));
    // The indicator values: budgets added for the second year, IBR calculated
    // automatically and saved, the register printed; INP shown, not saved.
    EXPECT_EQ(Server.ListRecords("ZC_PARAMVAL", {{"ZC_PARAMVALTYPE_ID", "1"}, {"PERIOD", "1"}}).size(), 2u);
    // The computed value is compared by its first digits, so the test does not depend on the last
    // ones. The printed register rounds the same figure to six decimals: a stored 1.15837… has to
    // appear there as 1,158377.
    EXPECT_THAT(Server.ReadRecord("ZC_PARAMVAL", 34).GetAttribute("VALAMOUNT"), ::testing::StartsWith("1.15837"));
    EXPECT_EQ(Server.ReadRecord("ZC_PARAMVAL", 46).GetAttribute("NPAMOUNT"), "356365.5");
    EXPECT_THAT(Out.str(), HasSubstr("  отчет: "));
    EXPECT_THAT(Out.str(), HasSubstr("\"1,158377\",\"1,294000\",\"1,050000\",\"1,144000\"\n"));
}

// Plays the import script, in which the same CSV file is imported a second time, and checks that
// the repeated import adds nothing.
TEST_F(ZcHostTest, ImportSessionPrintsTheLogAsItGoesAndMeetsItsDuplicatesTheSecondTime) {
    // The script names its CSV file from the repository's root, as its user runs it.
    const std::filesystem::path Before = std::filesystem::current_path();
    // The current folder belongs to the whole process, not to this test, so it has to be put back
    // whatever happens below.
    std::filesystem::current_path(std::filesystem::path(ZELCOR_EXAMPLES).parent_path());
    // Restores the folder from its destructor, which also runs when an ASSERT returns early or an
    // exception passes through; a plain call at the end of the test would be skipped in those
    // cases. Back is declared before Host, so the host is destroyed first, while relative names
    // still resolve from the repository's root.
    struct TBack {
        std::filesystem::path Folder;
        ~TBack() { std::filesystem::current_path(Folder); }
    } Back{Before};
    // A relative path, resolved from the folder set above; it must be assigned before the host is
    // constructed.
    Options.HostFolder = "examples/import";
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/import.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "import.zcs", ZELCOR_EXAMPLES), 0) << Out.str();

    const auto Imported = Host.Server().ListRecords("ZC_SRCPARAMVAL", {{"SRC_DATE", "2025-01-01"}}, true);
    // Counted after both imports: four records and not eight is the evidence that the second pass
    // recognised its duplicates. The checks below index the result, so a different count has to
    // stop the test here.
    ASSERT_EQ(Imported.size(), 4u) << Out.str();
    // The records are taken by position, so these checks also rest on the order in which the
    // server lists them: [0] is the record with a line for twelve budgets, [1] applies to all
    // budgets, and [3] carries a single total under budget 0.
    EXPECT_EQ(Imported[0].GetAttribute("ZC_SRCREFKIND_ID"), "284");
    EXPECT_EQ(Imported[0].GetAttribute("UNIT_CAPTION"), "чел.");
    EXPECT_EQ(Imported[0].FirstChildElement("ZC_SRCPARAMVAL_LINE").ChildCount(), 12);
    EXPECT_EQ(Imported[1].GetAttribute("FORALLBUDGETS"), "1");
    EXPECT_EQ(Imported[3].FirstChildElement("ZC_SRCPARAMVAL_LINE").FirstChildElement().Xml(),
              R"(<ZC_SRCPARAMVAL_LINE ZC_BUDGET_ID="0" PARAM_VALUE="4460.4"/>)");
    // The warning and the progress line that follows it are one expected string. Checked apart,
    // they would also be found if the whole log were printed at the end; joined, they show that
    // the log comes out while the import advances.
    EXPECT_THAT(Out.str(), HasSubstr("  | [Предупреждение] sources.csv(19): (Колонка 2) Не удалось найти "
                                     "территорию с кодом 01799000. Строка будет пропущена\n  прогресс: 3 (0..3)\n"));
    // Four skipped records match the four that the first import added, so each of them was met
    // again as a duplicate.
    EXPECT_THAT(Out.str(), HasSubstr("  | [Информация] sources.csv: Пропущено записей: 4\n"));
}

// Follows the financing script from the register through created documents, the line editor and
// the calculation, up to a document made from the list. Because the transcript is long and repeats
// similar rows, several checks first cut out the stretch that belongs to one command.
TEST_F(ZcHostTest, FinancingSessionListsTheDocumentsCreatesExpenseDocumentsAndChecksALine) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/financing.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "financing.zcs", ZELCOR_EXAMPLES), 0) << Out.str();

    // A register row per document line, filtered on the server; amounts group
    // their thousands with no-break spaces.
    const std::string Nbsp = "\u00a0";
    // Kept in a variable because the row has to be found in the filtered stretch below. The
    // separators are concatenated visibly, since a no-break space typed into a literal looks the
    // same as an ordinary one.
    const std::string Deferred = "    ,2,10.02.2025,\"800" + Nbsp + "000,00\",";
    EXPECT_THAT(Out.str(), HasSubstr("    ,1,20.01.2025,\"1" + Nbsp + "500" + Nbsp + "000,00\",\"Субвенции"));
    EXPECT_THAT(Out.str(), HasSubstr("    ,1,20.01.2025,\"2" + Nbsp + "000" + Nbsp + "000,00\",\"Субвенции"));
    // The stretch starts at the echo that sets the date and ends at the echo that clears it. With
    // a lower bound of 01.02.2025 the row of 10.02.2025 has to stay and those of 20.01.2025 have
    // to go; outside the stretch both dates are listed.
    const std::string Filtered = Out.str().substr(Out.str().find("> set edtDocDateFrom=01.02.2025"));
    // The newline after the equals sign is what distinguishes the command that clears the field
    // from the one that set a date. The search is made inside Filtered, so it finds the first
    // clearing after the setting.
    EXPECT_THAT(Filtered.substr(0, Filtered.find("> set edtDocDateFrom=\n")),
                AllOf(HasSubstr(Deferred), Not(HasSubstr("20.01.2025"))));
    EXPECT_THAT(Out.str(), HasSubstr("    ,5,03.03.2025,\"500" + Nbsp + "000,00\","));
    EXPECT_THAT(Out.str(), HasSubstr("    ,6,17.03.2025,"));
    EXPECT_THAT(Out.str(), HasSubstr("  выполнено actCCRecalc\n"));

    // The popup's creation: the status question, then what the server made.
    EXPECT_THAT(Out.str(), HasSubstr("  [Создание расходных документов] На каком статусе создать документы?\n"
                                     "  > Обработка завершена\n"));
    TAppServer& Server = Host.Server();
    // Found by its link to the source document and not by an identifier, which depends on how many
    // records the session created before it.
    const auto Requests = Server.ListRecords("ASSREQUEST", {{"PL_PARENT_ID", "251"}}, true);
    ASSERT_EQ(Requests.size(), 1u) << Out.str();
    EXPECT_EQ(Requests.front().GetAttribute("DISPSTATUS_ID"), "10");
    EXPECT_EQ(Requests.front().GetAttribute("DOC_NUMBER"), "1-1");
    // The sum of the two amounts listed above for document 1: 1500000 + 2000000 = 3500000. One
    // request is therefore made for the document and not one per line.
    EXPECT_EQ(Requests.front().GetAttribute("AMOUNT"), "3500000");
    // From the source document's blanks a new document opens instead, unsaved.
    EXPECT_THAT(Out.str(), HasSubstr("  [окно] Справка об ассигнованиях (создание)\n  > отмена\n"));
    // The window opened from the blanks was cancelled, and that the transcript shows it proves
    // nothing about storage; the server is asked to show that no record was left behind.
    EXPECT_TRUE(Server.ListRecords("ASSREFERENCE", {}, true).empty());

    // The line editor takes the line as the document hands it over.
    EXPECT_THAT(Out.str(), HasSubstr("  окно объекта: Новая строка документа\n"));
    EXPECT_THAT(Out.str(), HasSubstr("    edtAmount=1200000,50\n"));
    EXPECT_THAT(Out.str(), HasSubstr("  ошибка (ожидаемая): Заполните поле \"Объект финансирования\"\n"));

    // A new subvention calculated by its method on the server, then saved.
    const std::string Calculated = Out.str().substr(Out.str().find("> action actCalc\n"));
    EXPECT_THAT(Calculated, HasSubstr("  [окно] Параметры метода расчета"));
    EXPECT_THAT(Calculated, HasSubstr("  выполнено actCalc\n"));
    // The row carries its own arithmetic: 104560 × 4125.8 = 431393648, printed with grouped
    // thousands and two decimals.
    EXPECT_THAT(Out.str(), HasSubstr("\"431" + Nbsp + "393" + Nbsp + "648,00\",\"0,00\",\"0,00\",,\"104560 × 4125.8\","));
    const auto Subventions = Server.ListRecords("ZC_SUBVENTIONFK", {{"DOC_NUMBER", "3"}}, true);
    ASSERT_EQ(Subventions.size(), 1u) << Out.str();
    // The total includes the line above: 431393648 for one budget and 114210395.6 for the rest
    // make 545604043.6. The server keeps a plain decimal point and no padding, unlike the forms.
    EXPECT_EQ(Subventions.front().GetAttribute("AMOUNT"), "545604043.6");
    EXPECT_EQ(Subventions.front().GetAttribute("REMARK"),
              "Рассчитано методом \"Распределение пропорционально численности населения\"");

    // From the register: a new document, two districts chosen in the budget
    // dialog, the lines calculated by the method, saved and opened again.
    const std::string FromList = Out.str().substr(Out.str().find("> child ZC_SUBVENTIONFK_new\n"));
    // The two dialogs are expected as one uninterrupted string, which fixes their nesting: the
    // budget list is opened by the button in the first dialog, and the choice and its OK follow
    // inside it.
    EXPECT_THAT(FromList, HasSubstr("  [окно] Выбор взаимодействующего бюджета\n  > кнопка поля edtRef\n"
                                    "  [окно] Взаимодействующие бюджеты\n  > выбрано: 101,102\n  > ОК\n"));
    const auto FromRegister = Server.ListRecords("ZC_SUBVENTIONFK", {{"DOC_NUMBER", "4"}}, true);
    ASSERT_EQ(FromRegister.size(), 1u) << Out.str();
    // 75295850 + 38914545.6 = 114210395.6, the sum of the two lines compared below.
    EXPECT_EQ(FromRegister.front().GetAttribute("AMOUNT"), "114210395.6");
    std::vector<std::string> Lines;
    for (const XmlElement& Line : Xmlutils::GetChildElements(FromRegister.front().FirstChildElement("ZC_SUBFINLINE")))
        Lines.push_back(Line.GetAttribute("ZC_BUDGET_ID") + "=" + Line.GetAttribute("AMOUNT"));
    // The same rate as in the previous document applied to each population: 18250 × 4125.8 =
    // 75295850 and 9432 × 4125.8 = 38914545.6. A third entry would mean that a budget not chosen
    // in the dialog had received a line.
    EXPECT_THAT(Lines, ::testing::ElementsAre("101=75295850", "102=38914545.6"));
    // Narrows the text once more, to what follows the reload. The form already showed these
    // figures before saving; only after this echo do they come from the stored record.
    const std::string Reopened = FromList.substr(FromList.find("> load last\n"));
    EXPECT_THAT(Reopened, HasSubstr("  окно объекта: Редактирование субвенции ФК № 4 от 10.03.2025\n"));
    // The stored 114210395.6 appears in the edit field with a comma and two decimals but without
    // grouping, whereas the list row checked next groups its thousands.
    EXPECT_THAT(Reopened, HasSubstr("    AmountEdit=114210395,60\n"));
    EXPECT_THAT(Reopened, HasSubstr("\"Бюджет Верхнеозерского муниципального района\",\"Бюджет муниципального "
                                    "района\",\"38" + Nbsp + "914" + Nbsp + "545,60\""));
}

// Checks that the menu command obeys the popup as the user would find it: an item exists only in
// relation to the window's current row, and a refusal names both the window and the item.
TEST_F(ZcHostTest, MenuChoosesAPopupItemTheUserCanReach) {
    struct Case {
        const char* name;
        std::string Script;
        int Code;
        std::vector<std::string> Expected; // parts of the transcript
    };
    const std::string List = "open ZCSubventionFKModule\nshow\n";
    // The first case queues the closing of the form before choosing the item, because the item
    // opens a window that needs an answer. In the last case the date filter removes the rows of
    // 20.01.2025, so a different row is current and the item does not apply to it.
    const Case cases[] = {
        {"an item of the current row", List + "cancel-form\nmenu OTHER_8_ESTIMATE\n", 0,
         {"  [окно] Бюджетная заявка (создание)\n", "  выбран пункт OTHER_8_ESTIMATE\n"}},
        {"no such item", List + "menu OTHER_7\n", 1,
         {"s.zcs:3: ошибка: окно \"Субвенции ФК\": нет пункта меню OTHER_7"}},
        {"a row the items are not for", List + "set edtDocDateFrom=01.02.2025\nmenu OTHER_8_RECIPIENT\n", 1,
         {"s.zcs:4: ошибка: окно \"Субвенции ФК\": нет пункта меню OTHER_8_RECIPIENT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so that the filter or a queued answer of one case cannot
        // affect the next. They share the transcript, which RunExpecting clears.
        TZcHost Host(Options, Out);
        RunExpecting(Host, c.Script, c.Code, c.Expected);
    }
}

// Plays the demo and then follows the fund, the group and the calculation sheet both on the server
// and in the transcript.
TEST_F(ZcHostTest, DemoSessionSavesTheFundAndTheGroup) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/demo.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "demo.zcs", ZELCOR_EXAMPLES), 0) << Out.str();

    TAppServer& Server = Host.Server();
    const auto Funds =
        Server.ListRecords("ZC_FUND", {{"CAPTION", "Фонд софинансирования расходных обязательств"}}, true);
    ASSERT_EQ(Funds.size(), 1u) << Out.str();
    const XmlElement& Fund = Funds.front();
    // In this file the first record created on a fresh seed gets identifier 303; the demo saves
    // the fund before the group. A change in the number of seeded records would shift this and the
    // other expected identifiers.
    EXPECT_EQ(Fund.GetAttribute("ID"), "303");
    EXPECT_EQ(Fund.GetAttribute("VERSION"), "1");
    EXPECT_EQ(Fund.GetAttribute("IS_PARTS"), "1");
    std::vector<std::string> Parts;
    // The search by tag name returns the container as well as its rows, because both are called
    // ZC_FUND_LINE2. The class test leaves out the container and cells of other kinds, and the
    // second test leaves out edit fields without text.
    for (const XmlElement& Row : Fund.GetElementsByTagName("ZC_FUND_LINE2"))
        if (Row.GetAttribute("CONTROL_CLASSNAME") == "TTzMaskEdit" &&
            !Row.GetAttribute("CONTROL_VALUE").empty())
            Parts.push_back(Row.GetAttribute("CONTROL_VALUE"));
    EXPECT_EQ(Parts, (std::vector<std::string>{"Софинансирование дорожной деятельности",
                                               "Софинансирование капитального ремонта школ"}));
    std::vector<std::string> Norms;
    // Here the CAPTION attribute is what separates a row from the container of the same name. The
    // line number is appended so that one comparison covers the text and the numbering.
    for (const XmlElement& Row : Fund.GetElementsByTagName("ZC_FUND_LINE1"))
        if (Row.HasAttribute("CAPTION"))
            Norms.push_back(Row.GetAttribute("CAPTION") + "#" + Row.GetAttribute("LINE_NUMBER"));
    EXPECT_EQ(Norms, (std::vector<std::string>{"Налог на доходы физических лиц#1"}))
        << "the server numbers the new normative";

    const auto Groups = Server.ListRecords("ZC_BUDGGROUP", {{"CODE", "03"}}, true);
    ASSERT_EQ(Groups.size(), 1u);
    // Saved through the form's OK: the user's caption and the host's budget.
    EXPECT_EQ(Groups.front().GetAttribute("CAPTION"), "Получатели субсидий на дороги");
    EXPECT_EQ(Groups.front().GetAttribute("BUDGET_ID"), "1");
    EXPECT_EQ(Fund.GetAttribute("BUDGET_ID"), "1");
    std::vector<std::string> Members;
    // As above, the container shares the rows' tag and is skipped for having no ID. A member is
    // written as its own identifier and its BUDGET_ID, so 101:2 keeps the two apart, which are
    // easily confused.
    for (const XmlElement& Row : Groups.front().GetElementsByTagName("ZC_BUDGET"))
        if (Row.HasAttribute("ID"))
            Members.push_back(Row.GetAttribute("ID") + ":" + Row.GetAttribute("BUDGET_ID"));
    EXPECT_EQ(Members, (std::vector<std::string>{"101:2", "102:3"}));
    // The user was asked about both budgets and agreed to move them: no budget is in two groups.
    EXPECT_THAT(Out.str(), HasSubstr("  [Предупреждение] 3022 Бюджет \"Бюджет Березовского муниципального "
                                     "района\" уже входит в группу \"Муниципальные районы\", бюджет "
                                     "\"Бюджет Верхнеозерского муниципального района\" — в группу "
                                     "\"Муниципальные районы\". Продолжить? {Да/Нет, предупреждение}\n"));
    // Looks at the rest of the groups to prove that the budgets were moved and not copied. The
    // saved group has to be skipped, since it rightly holds both of them.
    for (const XmlElement& Group : Server.ListRecords("ZC_BUDGGROUP", {}, true)) {
        if (Group.GetAttribute("ID") == Groups.front().GetAttribute("ID"))
            continue;
        for (const XmlElement& Row : Group.GetElementsByTagName("ZC_BUDGET"))
            EXPECT_THAT(Row.GetAttribute("ID"), Not(AnyOf("101", "102"))) << Group.GetAttribute("CAPTION");
    }
    // The transcript reads as the session: the reopened record is printed.
    EXPECT_THAT(Out.str(), HasSubstr("загружена запись 303"));
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Взаимодействующие бюджеты"));
    // Expected as one block, so the caption, the fields and the member rows must follow one
    // another without anything between them. The title contains the code, which shows that the
    // form was opened on the stored record and not on a new one.
    EXPECT_THAT(Out.str(), HasSubstr("  окно объекта: Редактирование группы \"03\"\n"
                                     "    edt_Code=03\n"
                                     "    edt_Caption=Получатели субсидий на дороги\n"
                                     "    \"Бюджет Березовского муниципального района\"\n"
                                     "    \"Бюджет Верхнеозерского муниципального района\"\n"));
    // The sheet from examples/ goes through the engine and back: its function's parameters come
    // from the server, its cells keep their identifiers and formulas.
    EXPECT_THAT(Out.str(),
                HasSubstr("  расчетная таблица \"Распределение дотации, 2025\": ячеек 4, функций 1\n"));
    EXPECT_THAT(Out.str(), HasSubstr("CC_GUID=\"Z00000000000000000000000000000103\" "
                                     "FORMULA=\"Z00000000000000000000000000000101*0,1\""));
    // Shown in its grid by the library, which reads the host's budgets: a row
    // per budget by its name in the saved row order, the amount columns
    // lettered, formulas in the user's notation, and why a formula cell shows
    // its stored value.
    EXPECT_THAT(Out.str(), HasSubstr("  таблица: | Бюджет | Сумма (A) | Доля (B)\n"
                                     "          | Бюджет Березовского муниципального района | 1500 | 0\n"
                                     "          | Бюджет Верхнеозерского муниципального района | 2500 | 0\n"
                                     "  формула B1 = A1*0,1\n"
                                     "  формула B2 = A2*0,1\n"
                                     "  (движок хранит формулы, а считает их электронная таблица, "
                                     "которой здесь ещё нет:\n"
                                     "   в ячейках с формулами показаны их сохранённые значения)\n"));
}

// Exercises the commands that act on controls. A successful change is confirmed through the state
// command, and a failure through the exit code and a message that gives the line, the window and
// the control.
TEST_F(ZcHostTest, FormActionsDriveTheCurrentObjectsForm) {
    struct Case {
        const char* name;
        std::string Script;
        int Code;
        std::vector<std::string> Expected; // parts of the transcript
    };
    const std::string Fund = "document ZCFundDocument\nsetxml demo-fund.xml\n";
    // The cases differ in how a failure is treated: an unexpected one ends the script with code 1,
    // while the one announced by expect-error lets the script go on, which the echoed word after
    // it proves. For the unknown action, two parts are given so that the window title between them
    // need not be repeated.
    const Case cases[] = {
        {"edit and check boxes",
         Fund + "check chkCalcTotal 1\ncheck chkIBR 0\nset edt_Caption=Фонд «Север» и юг\nstate\n", 0,
         {"    edt_Caption=Фонд «Север» и юг\n", "    chkIBR=0\n", "    chkCalcTotal=1\n",
          "    \"Налог на доходы физических лиц\",1.01.02010.01.0000.110,182,110\n"}},
        {"empty text", Fund + "set edtDescription=\nstate\n", 0, {"    edtDescription=\n"}},
        {"check needs 1 or 0", Fund + "check chkIBR 2\n", 1,
         {"s.zcs:3: строка 3: ожидалось check ИМЯ 1|0"}},
        {"check on an edit", Fund + "check edt_Caption 1\nstate\n", 1,
         {"s.zcs:3: ошибка: окно \"Редактирование фонда \"Фонд софинансирования расходных "
          "обязательств\"\", элемент edt_Caption (TTzDBEdit): не флажок"}},
        {"unknown control", Fund + "set edtNothing=1\n", 1,
         {"s.zcs:3: ошибка: окно \"Редактирование фонда \"Фонд софинансирования расходных "
          "обязательств\"\": нет элемента edtNothing"}},
        {"unknown action", Fund + "action NoAction\n", 1, {"s.zcs:3: ошибка: ", ": нет действия NoAction"}},
        {"expected refusal goes on", Fund + "expect-error нет действия\naction NoAction\necho дальше\n", 0,
         {"ошибка (ожидаемая): ", "дальше"}},
        {"no current object", "set edt_Caption=x\n", 1, {"s.zcs:1: строка 1: нет текущего объекта"}},
    };
    // One host serves the whole table. This matters for the last case: earlier scripts did open
    // documents, and it passes only if a script's objects are gone when it ends.
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunExpecting(Host, c.Script, c.Code, c.Expected);
    }
    // Three funds is the seeded number; edits made in a form must not reach the server without a
    // save.
    EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 3u) << "nothing was saved";
}

// Covers the commands that disturb requests: fail refuses one, lose drops a reply once, and
// lose-all drops the repeated replies too. The number is counted from the command onwards, so the
// load that comes before it is not included.
TEST_F(ZcHostTest, FailRefusesTheLibrarysNthRequestFromThenOn) {
    const std::string Fund = "document ZC_PARAMVALTYPE\nload 3\n";
    struct Case {
        const char* name;
        std::string Script;
        int Code;
        std::vector<std::string> Expected;
    };
    // In the third case the save sends a single request, so "fail 2" is not reached. Had the
    // listing between them counted, it would have been the first, the save the second, and the
    // save would have failed. In the last case the second save repeats the call's key and the
    // version ends at 2 and not 3, so the record was stored once.
    const std::vector<Case> cases = {
        {"the next request, with the default text",
         Fund + "fail 1\nexpect-error Сбой сервера\naction OKAction\n", 0,
         {"  сбой запроса: REFERENCE ref_name=\"ZC_PARAMVALTYPE\" action=\"perform\"\n",
          "ошибка (ожидаемая): 0500 Сбой сервера приложений\n"}},
        {"a text of its own", Fund + "fail 1 3001 Нет связи с базой\nexpect-error Нет связи\naction OKAction\n",
         0, {"ошибка (ожидаемая): 3001 Нет связи с базой\n"}},
        {"the host's own requests do not count",
         Fund + "fail 2\nrecords ZC_FUND\naction OKAction\nrecords ZC_FUND\n", 0,
         {"  выполнено OKAction\n  сохранено: ZC_PARAMVALTYPE ID=3 VERSION=2\n"}},
        {"a count that is no number", "fail x\n", 1, {"s.zcs:1: строка 1: ожидалось fail N [ТЕКСТ]"}},
        {"a lost reply, asked for again with the call's key", Fund + "lose 1\naction OKAction\n", 0,
         {"  сбой запроса (ответ потерян): REFERENCE ref_name=\"ZC_PARAMVALTYPE\" action=\"perform\"\n"
          "  повтор запроса с тем же ключом: REFERENCE ref_name=\"ZC_PARAMVALTYPE\" action=\"perform\"\n"
          "  выполнено OKAction\n  сохранено: ZC_PARAMVALTYPE ID=3 VERSION=2\n"}},
        {"every reply lost, the same save again",
         Fund + "lose-all 1\nexpect-error неизвестно\naction OKAction\naction OKAction\n", 0,
         {"ошибка (ожидаемая): 0500 Сбой сервера приложений (ответ сервера не получен, выполнен ли "
          "запрос — неизвестно;",
          "  повтор запроса с тем же ключом: REFERENCE ref_name=\"ZC_PARAMVALTYPE\" action=\"perform\"\n"
          "  выполнено OKAction\n  сохранено: ZC_PARAMVALTYPE ID=3 VERSION=2\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected VERSION=2 holds only for a record still at its seeded version, and a case
        // may leave a failure that was not reached. A new host resets both.
        TZcHost Host(Options, Out);
        RunExpecting(Host, c.Script, c.Code, c.Expected);
    }
}

// A budget group's document with two budgets picked into its lines.
const char* const GroupWithTwoBudgets = "document ZCBudgGroupDocument\nsetxml demo-budggroup.xml\n"
                                        "picker ZC_BUDGET zc_budget_ref MULTISELECT=1\nchoose 101,102\nselect\n"
                                        "notify\n";
// In the order and with the indentation in which state prints the rows, so that it can be appended
// to the fields or looked for on its own. The text ends with a newline, as do the script lines
// above, so more can be added after either.
const char* const TwoBudgetNames = "    \"Бюджет Березовского муниципального района\"\n"
                                   "    \"Бюджет Верхнеозерского муниципального района\"\n";

// The document is examined without being saved, so the rows can have come only from the picker's
// notification to the form.
TEST_F(ZcHostTest, StateAfterAPickersChoiceShowsTheNewRows) {
    TZcHost Host(Options, Out);
    // One operand is made a std::string because two character pointers cannot be joined with a
    // plus.
    ASSERT_EQ(Run(Host, std::string(GroupWithTwoBudgets) + "state\n"), 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr(std::string("  окно объекта: Редактирование группы \"03\"\n"
                                                 "    edt_Code=03\n"
                                                 "    edt_Caption=Получатели субсидий на дорожную деятельность\n") +
                                     TwoBudgetNames));
}

// A parameter changed in the session is no new session: a window opened
// before it keeps the reference records its lookup columns show.
TEST_F(ZcHostTest, ASystemParameterSetInTheSessionLeavesTheOpenWindowsLookups) {
    // The window has to be open, with its rows filled, before the parameter changes; the script
    // therefore places sysparam between the picker's notification and the state command.
    TZcHost Host(Options, Out);
    ASSERT_EQ(Run(Host, std::string(GroupWithTwoBudgets) + "sysparam zelcor.armchecks 1\nstate\n"), 0) << Out.str();
    const size_t Changed = Out.str().find("  системный параметр zelcor.armchecks = 1\n");
    ASSERT_NE(Changed, std::string::npos) << Out.str();
    // Searched from the message about the change onwards, so that the names come from the state
    // printed afterwards and not from anything shown before it.
    EXPECT_THAT(Out.str().substr(Changed), HasSubstr(TwoBudgetNames));
    // Besides leaving the window alone, the command has to store the value; this reads it back
    // from the server.
    EXPECT_EQ(Host.Server().ListRecords("SYSPARAM", {{"NAME", "zelcor.armchecks"}}).front().GetAttribute("VALUE"),
              "1");
}

// Defines how a filter value is written: up to the first blank without quotes, or up to the
// closing quote with them, where a doubled quote stands for one.
TEST_F(ZcHostTest, RecordFiltersTakeQuotedValues) {
    struct Case {
        const char* name;
        const char* Filters;
        int Code;
        const char* Expected;
    };
    // Without quotes CAPTION takes the first word, and the remaining "районы" is read as another
    // filter, which is refused for lacking an equals sign. An empty quoted value is valid and
    // matches no group here, which differs from giving no filter. The refusals quote the offending
    // text, so the table compares it literally.
    const Case cases[] = {
        {"a value with a blank", R"(CAPTION="Муниципальные районы")", 0,
         "  ZC_BUDGGROUP: записей 1\n    ID=121 CODE=\"01\" CAPTION=\"Муниципальные районы\"\n"},
        {"two filters", R"(CODE=02 CAPTION="Городские округа")", 0, "  ZC_BUDGGROUP: записей 1\n    ID=122 "},
        {"an empty quoted value", R"(CAPTION="")", 0, "  ZC_BUDGGROUP: записей 0\n"},
        {"a doubled quote", R"(CAPTION="Район ""Северный""")", 0, "  ZC_BUDGGROUP: записей 0\n"},
        {"without quotes the blank ends the value", "CAPTION=Муниципальные районы", 1,
         "s.zcs:1: ошибка: строка 1: ожидалось ИМЯ=ЗНАЧЕНИЕ: районы\n"},
        {"an open quote", R"(CAPTION="Муниципальные районы)", 1,
         "s.zcs:1: ошибка: строка 1: не закрыта кавычка значения CAPTION\n"},
        {"text right after the quote", R"(CAPTION="Муниципальные"районы)", 1,
         "s.zcs:1: ошибка: строка 1: после кавычки значения CAPTION ожидался пробел\n"},
    };
    // These scripts read and do not store, so one host can serve the table without one case
    // changing another's counts.
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunExpecting(Host, std::string("records ZC_BUDGGROUP ") + c.Filters + "\n", c.Code, {c.Expected});
    }
}

// Closing and disposing are two steps: close detaches the object at once, and the idle command
// lets the window go. The table covers a window that was shown, a document that was not, and a
// module.
TEST_F(ZcHostTest, AClosedFormGoesAtTheIdleStep) {
    struct Case {
        const char* name;
        std::string Script;
        const char* Closed; // the window that must be gone
    };
    const Case cases[] = {
        {"a document", "document ZCFundDocument\nsetxml demo-fund.xml\nshow\nclose\nidle\nstate\n",
         "окно: Редактирование фонда"},
        {"a document never shown", "document ZCFundDocument\nsetxml demo-fund.xml\nclose\nidle\nstate\n",
         "окно: Редактирование фонда"},
        {"a module", "open ZCFundModule\nshow\nclose\nidle\nstate\n", "окно: Фонды"},
    };
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunExpecting(Host, c.Script, 0, {"> state\n  объект: нет\n"});
        // The whole transcript is searched, which is possible because the state command is issued
        // once, after the idle step.
        EXPECT_THAT(Out.str(), Not(HasSubstr(c.Closed)));
    }
    // Here no idle step follows, and the action is refused all the same: once closed, an object is
    // no longer current even before it is disposed of.
    RunExpecting(Host, "open ZCFundModule\nclose\naction OKAction\n", 1,
                 {"s.zcs:3: строка 3: нет текущего объекта"});
}

// Saving goes through the form's own rules: required fields are checked and the question about a
// moved budget is put to the user. Declining is a normal outcome with code 0; a failed check is an
// error with code 1.
TEST_F(ZcHostTest, SaveRunsTheFormsChecksAndQuestions) {
    const std::string Fund = "document ZCFundDocument\nsetxml demo-fund.xml\n";
    const std::string Group = "document ZCBudgGroupDocument\nsetxml demo-budggroup.xml\n"
                              "picker ZC_BUDGET zc_budget_ref MULTISELECT=1\nchoose 101\nselect\nnotify\n";
    struct Case {
        const char* name;
        std::string Script;
        int Code;
        std::vector<std::string> Expected; // parts of the transcript
        // Totals after the case, not the change it makes. They build up from the seeded 3 funds
        // and 2 groups because the host is shared.
        size_t Funds, Groups;              // records on the server afterwards
    };
    // The order of the cases is part of the test. The second raises the funds to 4, which the
    // later rows repeat, and the last raises the groups to 3. The identifiers show the same: the
    // fund gets 303 and the group 304, so they come from one sequence and the refused and declined
    // saves in between used none.
    const Case cases[] = {
        {"an empty name is refused", Fund + "set edt_Caption=\nsave\n", 1,
         {"s.zcs:4: ошибка: Поле \"Наименование\" должно быть заполнено\n"}, 3, 2},
        {"a valid fund is saved with its context", Fund + "save SAVE_CONTEXT=7\n", 0,
         {"  сохранено: ZC_FUND ID=303 VERSION=1\n"}, 4, 2},
        {"the group's question answered no", Group + "answer no\nsave\n", 0,
         {"  [Предупреждение] 3022 Бюджет \"Бюджет Березовского муниципального района\" уже входит в "
          "группу \"Муниципальные районы\". Продолжить? {Да/Нет, предупреждение}\n"
          "  > no\n  запись не сохранена\n"},
         4, 2},
        {"OK answered no says so", Group + "answer no\naction OKAction\n", 0,
         {"  выполнено OKAction: запись не сохранена\n"}, 4, 2},
        {"the group's question answered yes", Group + "answer yes\nsave\n", 0,
         {"  > yes\n  сохранено: ZC_BUDGGROUP ID=304 VERSION=1\n"}, 4, 3},
    };
    // Created once, outside the loop, because the expected totals and identifiers depend on what
    // the earlier cases stored.
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunExpecting(Host, c.Script, c.Code, c.Expected);
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), c.Funds);
        EXPECT_EQ(Host.Server().ListRecords("ZC_BUDGGROUP").size(), c.Groups);
    }
    // The name=value pair given to the save command has to end up in the stored record; the
    // transcript alone would not show it.
    EXPECT_EQ(Host.Server().ReadRecord("ZC_FUND", 303).GetAttribute("SAVE_CONTEXT"), "7");
}

// Plays the same group script with a person at the keyboard instead of queued answers. What is
// typed comes from a string stream, so the end of the input can be tested as well.
TEST_F(ZcHostTest, ThePromptAsksAgainUntilItUnderstandsAndStopsAtTheEndOfInput) {
    const std::string Group = "document ZCBudgGroupDocument\nsetxml demo-budggroup.xml\n"
                              "picker ZC_BUDGET zc_budget_ref MULTISELECT=1\nchoose 101\nselect\nnotify\n"
                              "action OKAction\necho дальше\n";
    struct Case {
        const char* name;
        const char* Typed;
        int Code;
        std::vector<std::string> Expected;
        size_t Groups;
    };
    // The prompt accepts just the answers the question offers: "ok" is a known answer elsewhere
    // but not for yes|no, so it is refused like the typo. The second case shows that Russian
    // words, capitals and surrounding blanks are accepted. With empty input nothing is assumed:
    // the script stops and the group is not stored.
    const Case cases[] = {
        {"a typo, then yes", "ага\nok\nyes\n", 0,
         {"  ответ (yes|no)> ", "  ответ не понят: ага\n", "  ответ не понят: ok\n",
          "  выполнено OKAction\n  сохранено: ZC_BUDGGROUP"},
         3},
        {"in Russian", "  Нет \n", 0, {"  выполнено OKAction: запись не сохранена\n", "дальше"}, 2},
        {"the end of the input", "", 1,
         {"  !! неожиданно: ввод окончен, вопрос остался без ответа\n",
          "s.zcs:7: неожиданное сообщение\n"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Options receives the address of this stream, so it is declared before the host and is
        // destroyed after it. The next turn replaces the pointer before it constructs a host.
        std::istringstream Typed(c.Typed);
        Options.Interactive = true;
        Options.Input = &Typed;
        TZcHost Host(Options, Out);
        RunExpecting(Host, Group, c.Code, c.Expected);
        EXPECT_EQ(Host.Server().ListRecords("ZC_BUDGGROUP").size(), c.Groups);
        // With the question unanswered, the action must not be reported as completed; otherwise
        // the transcript would contradict the exit code.
        if (c.Code != 0) {
            EXPECT_THAT(Out.str(), Not(HasSubstr("выполнено OKAction")));
        }
    }
}

// Follows one grant through the workstation: opening, switching years, saving, calculating both
// parts and reopening. Figures repeat between these stages, so the text is cut at a landmark
// before a stage is examined.
TEST_F(ZcHostTest, GrantSessionOpensTheSeededGrantAndPrintsItsLines) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/grant.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "grant.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    const std::string Text = Out.str();
    EXPECT_THAT(Text, HasSubstr("    edtZCFund=Региональный фонд финансовой поддержки муниципальных образований\n"));
    EXPECT_THAT(Text, HasSubstr("    edtFundAmount=1500000000,00\n"));
    // The first year's lines carry the seeded indexes and stage grants; the
    // second year has the fund's twelve budgets without sums.
    EXPECT_THAT(Text, HasSubstr("\"Бюджет Березовского муниципального района\",01604000,"
                                "\"Бюджет муниципального района\",\"0,6123\",\"1,1205\""));
    EXPECT_THAT(Text, HasSubstr("425,9500\",\"0,7141\""));
    // The first year's lines contain 425,9500. That this is absent after the switch shows that the
    // list was refilled for the second year and not just extended or left as it was.
    const size_t SecondYear = Text.find("edtPeriod=2-й год планирования");
    ASSERT_NE(SecondYear, std::string::npos);
    EXPECT_THAT(Text.substr(SecondYear), HasSubstr("\"Бюджет городского округа город Краснополье\",01710000,"
                                                  "\"Бюджет городского округа\",\"0,0000\""));
    EXPECT_THAT(Text.substr(SecondYear), Not(HasSubstr("425,9500")));
    // The changed fund amount is saved over the seeded grant, not beside it.
    const std::vector<XmlElement> Grants = Host.Server().ListRecords("ZC_FFPGRANT");
    ASSERT_EQ(Grants.size(), 1u);
    // Together with the count of one, the seeded identifier shows that the save updated the
    // existing grant. A second record beside it would have made two.
    EXPECT_EQ(Grants.front().GetAttribute("ID"), "170");
    EXPECT_EQ(Grants.front().GetAttribute("FUNDAMOUNT"), "1600000000");
    EXPECT_EQ(Grants.front().GetAttribute("VERSION"), "2") << "saved once: the first save was declined";
    // The year switch asks about the unsaved amount; the locked grant makes
    // its documents and normative records, and the register is written.
    EXPECT_THAT(Text, HasSubstr("Имеются несохраненные изменения. Список будет очищен. Сохранить изменения ?"));
    EXPECT_EQ(Host.Server().ListRecords("PLANASSDOC").size(), 12u);
    EXPECT_THAT(Text, HasSubstr("В справочнике \"Нормативы отчислений\" создано записей: 24"));
    EXPECT_THAT(Text, ::testing::ContainsRegex("отчет: .*ARMFFPReport.*\\.xlsx"));
    // Part 1 is computed in the seeded levelling book: the means missing up
    // to the criterion, the two stages' grants and the provision after each
    // come back into the lines (the thousands separated by a no-break space).
    const size_t Calculated = Text.find("CalcBookBC1: выполнено OKAction");
    ASSERT_NE(Calculated, std::string::npos) << Text;
    // The same no-break space as in the financing test, written here as its two UTF-8 bytes.
    const std::string Nbsp = "\xC2\xA0";
    EXPECT_THAT(Text.substr(Calculated),
                HasSubstr("\"303" + Nbsp + "483" + Nbsp + "000,0000\",\"167" + Nbsp + "620" + Nbsp +
                          "388,9700\",\"0,7141\",\"111" + Nbsp + "747" + Nbsp + "054,4300\",\"0,8259\""));
    EXPECT_THAT(Text.substr(Calculated),
                HasSubstr("\"150" + Nbsp + "618" + Nbsp + "000,0000\",\"83" + Nbsp + "189" + Nbsp +
                          "660,5300\",\"0,7826\",\"55" + Nbsp + "459" + Nbsp + "399,4400\",\"0,8380\""));
    // Part 2 is computed on its sheet by the spreadsheet package: the provision
    // part 1 left, the grant, the provision after it and the part's total.
    const size_t Sheet = Text.find("Часть 2: расчет дотаций (показан): Лист1 Лист1_Итоги БК\n");
    ASSERT_NE(Sheet, std::string::npos) << Text;
    // The budget names stand in the template's budget column beside the part's columns.
    EXPECT_THAT(Text.substr(Sheet), HasSubstr("  Лист1!A1 = Бюджет Березовского муниципального района\n"
                                              "  Лист1!C1 = 0,825884\n  Лист1!E1 = 29825881,29\n"
                                              "  Лист1!F1 = 0,815335\n  Лист1!G1 = 29825881,29\n"));
    EXPECT_THAT(Text.substr(Sheet), HasSubstr("  Лист1!A2 = Бюджет Верхнеозерского муниципального района\n"
                                              "  Лист1!A12 = Бюджет городского округа город Краснополье\n"));
    EXPECT_THAT(Text.substr(Sheet), HasSubstr("  Лист1_Итоги!G1 = 299999999,98\n"));
    EXPECT_THAT(Text, HasSubstr("итог: вторая часть в расчетном листе: 299 999 999,98\n"));
    // Saved with both parts' amounts and read back when the workstation opens again.
    EXPECT_EQ(Host.Summary("{ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE/PART1} {ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE/PART3} "
                           "{ZC_FFPGRANT ID=170 ZC_FFPGRANT_LINE/PART11}"),
              "720 000 000,00 480 000 000,00 299 999 999,98");
    // The script announces the second opening with its own text. From there on the amount and the
    // lines can have come only from the server.
    const size_t Reopened = Text.find("открывается заново");
    ASSERT_NE(Reopened, std::string::npos);
    EXPECT_THAT(Text.substr(Reopened), HasSubstr("    edtFundAmount=1600000000,00\n"));
    EXPECT_THAT(Text.substr(Reopened), HasSubstr("\"Бюджет Березовского муниципального района\",01604000,"));
    // The two cells of the sheet return after storage in the list's format: 29825881,29 with four
    // decimals, and 0,815335 rounded to 0,8153.
    EXPECT_THAT(Text.substr(Reopened), HasSubstr("\"29" + Nbsp + "825" + Nbsp + "881,2900\",\"0,8153\""));
}

// Needs no folder or host, hence a plain TEST: the console user works on two streams alone.
TEST(ConsoleUser, AMessageBoxWithoutACaptionIsTitledByItsKind) {
    struct Case {
        const char* name;
        std::string Caption;
        int Flags;
        const char* Printed;
    };
    // A caption that was given wins; otherwise the icon flag decides the title. The braces show
    // the buttons and then the kind of icon, and the last case has neither a comma nor a kind
    // because no icon flag is set.
    const Case cases[] = {
        {"own caption", "Сохранение", MB_YESNO | MB_ICONQUESTION,
         "  [Сохранение] Текст {Да/Нет, вопрос}\n"},
        {"warning", "", MB_YESNO | MB_ICONWARNING, "  [Предупреждение] Текст {Да/Нет, предупреждение}\n"},
        {"question", "", MB_YESNOCANCEL | MB_ICONQUESTION, "  [Подтверждение] Текст {Да/Нет/Отмена, вопрос}\n"},
        {"error", "", MB_OK | MB_ICONERROR, "  [Ошибка] Текст {ОК, ошибка}\n"},
        {"information", "", MB_OK | MB_ICONINFORMATION, "  [Информация] Текст {ОК, информация}\n"},
        {"no icon", "", MB_OKCANCEL, "  [Сообщение] Текст {ОК/Отмена}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream Out;
        std::istringstream In;
        TConsoleUser User(Out, false, In);
        // Queued before the box is shown, so the empty input stream is not needed. The same OK is
        // used for the Yes/No boxes too: the test is about the title, and the queued answer is
        // returned as it is.
        User.Queue({TUserAnswer::akButton, IDOK, {}, 1});
        EXPECT_EQ(User.MessageBox("Текст", c.Caption, c.Flags), IDOK);
        // Compared as a whole, so nothing may be printed besides the message and the answer.
        EXPECT_EQ(Out.str(), std::string(c.Printed) + "  > ok\n");
    }
}

// Pressing OK in the form must record which document was saved, because "load last" in the second
// half of the script has no other way to find it.
TEST_F(ZcHostTest, FormOkSavesTheRecordForLoadLast) {
    TZcHost Host(Options, Out);
    ASSERT_EQ(Run(Host, "document ZCFundDocument\nsetxml demo-fund.xml\n"
                        "set edtDescription=Описание из окна\naction OKAction\n"
                        "document ZCFundDocument\nload last\nxml\n"),
              0)
        << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("  выполнено OKAction\n"));
    EXPECT_THAT(Out.str(), HasSubstr("загружена запись 303"));
    const XmlElement Saved = Host.Server().ReadRecord("ZC_FUND", 303);
    EXPECT_EQ(Saved.GetAttribute("DESCRIPTION"), "Описание из окна");
    EXPECT_EQ(Saved.GetAttribute("BUDGET_ID"), "1") << "the region budget of the host's context";
    // The record is printed one element a line, lines indented under their record.
    const std::string Text = Out.str();
    // Located by its echo, since the checks below concern where the printed record starts and how
    // its lines are broken.
    const size_t Xml = Text.find("> xml\n");
    ASSERT_NE(Xml, std::string::npos);
    // The echo "> xml" with its newline is 6 characters, so the record has to begin right after
    // it; "<ZC_FUND " is 9 characters, and its blank excludes longer tags such as ZC_FUND_LINE1.
    EXPECT_EQ(Text.compare(Xml + 6, 9, "<ZC_FUND "), 0);
    EXPECT_THAT(Text, HasSubstr("\n  <IBR_CAPTION><![CDATA[\"Коэффициент дифференциации заработной платы\";"));
    EXPECT_THAT(Text, HasSubstr("\n  <ZC_FUND_LINE2>\n    <ZC_FUND_LINE2 CONTROL_VALUE=\"Софинансирование дорожной "
                                "деятельности\" CONTROL_NAME=\"tabParts_ROW1_COL1_TTZMASKEDIT_\""));
    EXPECT_THAT(Text, HasSubstr("\n  </ZC_FUND_LINE2>\n  <ZC_FUND_LINE1>\n    <ZC_FUND_LINE1 "));
    EXPECT_THAT(Text, HasSubstr("\n</ZC_FUND>\n"));
    // Finds the longest printed line, counted in bytes, in which a Cyrillic letter takes two in
    // UTF-8. A record written without line breaks would exceed the limit below.
    std::istringstream Lines(Text.substr(Xml));
    size_t Longest = 0;
    for (std::string Line; std::getline(Lines, Line);)
        Longest = std::max(Longest, Line.size());
    EXPECT_LT(Longest, 1000u);
}

// Sends raw requests that the server must turn down and checks two things: the error code reaches
// the script, and the database is the same afterwards.
TEST_F(ZcHostTest, RefusedRequestsGiveClearErrorsAndLeaveTheDatabase) {
    struct Case {
        const char* name;
        std::string Request;
        const char* Code;
    };
    // The last case is the important one. Its first step is a valid new fund and its second is
    // refused for its version, so the task has to be undone as a whole: if the first step were
    // kept, the count below would be 4 and not 3.
    const Case cases[] = {
        {"malformed", "<REFERENCE ref_name=\"ZC_FUND\" action=", "0400"},
        {"unknown reference", R"(<REFERENCE ref_name="ZC_NOTHING" action="list"/>)", "0404"},
        {"stale version",
         R"(<REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="162" VERSION="7" CAPTION="Чужой"/></REFERENCE>)",
         "0409"},
        {"stale in a task",
         R"(<TASK><REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="" CAPTION="Новый"/></REFERENCE><REFERENCE ref_name="ZC_FUND" action="perform"><ZC_FUND ID="161" VERSION=""/></REFERENCE></TASK>)",
         "0409"},
    };
    TZcHost Host(Options, Out);
    // The full text of fund 162, the record that the stale request tries to rename; comparing it
    // afterwards catches a change that the number of funds would not show.
    const std::string Before = Host.Server().ReadRecord("ZC_FUND", 162).Xml();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Out.str("");
        // Expected: the script goes on.
        EXPECT_EQ(Run(Host, std::string("expect-error ") + c.Code + "\nrequest " + c.Request + "\n"), 0)
            << Out.str();
        EXPECT_THAT(Out.str(), HasSubstr(std::string("ошибка (ожидаемая): ") + c.Code + " "));
        // Unexpected: the script stops at the line.
        Out.str("");
        EXPECT_EQ(Run(Host, "echo начало\nrequest " + c.Request + "\necho конец\n"), 1);
        EXPECT_THAT(Out.str(), HasSubstr(std::string("s.zcs:2: ошибка: ") + c.Code));
        EXPECT_THAT(Out.str(), Not(HasSubstr("конец")));
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 3u);
        EXPECT_EQ(Host.Server().ReadRecord("ZC_FUND", 162).Xml(), Before);
    }
}

// A mistake in a script has to end the run with code 1 and a message that leads the user to the
// line.
TEST_F(ZcHostTest, ScriptMistakesNameTheLine) {
    struct Case {
        const char* name;
        const char* Script;
        const char* Expected;
    };
    const Case cases[] = {
        {"unknown action", "# комментарий\n\nпрыжок\n", "s.zcs:3: строка 3: неизвестное действие"},
        {"unknown class", "open ZCNoSuchModule\n", "s.zcs:1: ошибка: Класс \"ZCNoSuchModule\""},
        {"unknown class identifier", "open {00000000-0000-0000-0000-000000000001}\n",
         "s.zcs:1: ошибка: Неизвестный идентификатор класса"},
        {"document without object", "xml\n", "s.zcs:1: строка 1: нет текущего объекта"},
        {"a child the object does not have", "open ZCFundModule\nchild ZC_FUND_new\n",
         "s.zcs:2: строка 2: у текущего объекта нет дочернего объекта ZC_FUND_new"},
        {"a summary it cannot read", "summary {ZC_FUND ID=1 CAPTION}\n",
         "s.zcs:1: ошибка: итог: нет записи {ZC_FUND ID=1 CAPTION}"},
        {"answer never used", "echo x\nanswer yes\n", "s.zcs:2: ответ сценария не понадобился"},
        {"window without answer",
         "document ZCBudgGroupDocument\npicker ZC_BUDGET zc_budget_ref MULTISELECT=1\nselect\n",
         "s.zcs:3: неожиданное сообщение"},
        {"an identifier the picker does not hold",
         "document ZCBudgGroupDocument\npicker ZC_BUDGET zc_budget_ref MULTISELECT=1\n"
         "choose 101,999,998\nselect\nnotify\n",
         "  выбраны ID: (ничего)\n"
         "s.zcs:4: в окне \"Взаимодействующие бюджеты\" нет строк с ID 999,998, ничего не выбрано\n"},
    };
    // Sharing the host is itself a check: an answer that one script leaves unused must not be
    // waiting for the window that the next script opens.
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunExpecting(Host, c.Script, 1, {c.Expected});
    }
}

// With default options a host has to keep its data in memory and put the files it needs elsewhere.
// The test runs it in an empty folder and looks at what remains once it is gone.
TEST_F(ZcHostTest, ARunNamingNoFilesLeavesNothingInTheWorkingFolder) {
    const std::filesystem::path Work = Dir / "work";
    std::filesystem::create_directories(Work);
    const std::filesystem::path Previous = std::filesystem::current_path();
    std::filesystem::current_path(Work);
    // Declared outside the block because the path is needed after the host has been destroyed.
    std::string Registry;
    {
        // Default options, not the fixture's, which name files. The checks in this block are
        // non-fatal so that the folder is restored below even when one of them fails.
        TZcHost Host(TZcHostOptions{}, Out);
        EXPECT_EQ(Host.Server().DatabasePath(), ":memory:");
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 3u) << "seeded";
        // Copied into a string, since the pointer that getenv returns need not stay valid once the
        // environment changes.
        Registry = std::getenv("ZELCOR_REGISTRY");
        EXPECT_TRUE(std::filesystem::exists(Registry)) << "registered while it runs";
        EXPECT_EQ(Run(Host, "document ZCFundDocument\nsetxml demo-fund.xml\naction OKAction\n"), 0)
            << Out.str();
    }
    // Done before the final checks and before TearDown, which deletes the folder that the process
    // would otherwise still be standing in.
    std::filesystem::current_path(Previous);
    EXPECT_TRUE(std::filesystem::is_empty(Work));
    // The block has ended, so the host's destructor has run. The registry that existed while it
    // ran must be gone, together with the folder it was in.
    EXPECT_FALSE(std::filesystem::exists(Registry));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Registry).parent_path()));
}

// A database file can be in three conditions when a host opens it: empty, already seeded, or not a
// database at all. The first two must end in the same content and the third must be refused by
// name.
TEST_F(ZcHostTest, AnEmptyDatabaseFileIsSeededAndAnotherProgramsIsRefused) {
    Options.DatabasePath = (Dir / "empty.sqlite").string();
    // Opening for output and closing at once leaves a file of zero length, which differs from a
    // path that does not exist.
    std::ofstream(Options.DatabasePath).close();
    {
        TZcHost Host(Options, Out);
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 3u) << "the demo's funds are there";
    }
    {
        // The first host has been destroyed, so this one opens the same file afresh. Seeding again
        // would have been an error or would have doubled the three funds.
        TZcHost Host(Options, Out);
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 3u) << "seeded once";
    }
    Options.DatabasePath = (Dir / "notes.txt").string();
    // The text opens like a database header, so a check of the first words alone would accept it.
    // The temporary stream is closed at the end of the statement, which puts the content on disk
    // before the host reads it.
    std::ofstream(Options.DatabasePath) << "SQLite format 3 -- a text file of another program, long "
                                           "enough to fill the header of a database";
    try {
        TZcHost Host(Options, Out);
        // Reached only if the constructor does not throw; without it the test would pass silently
        // when the file is accepted.
        ADD_FAILURE() << "opened";
    } catch (const Exception& E) {
        EXPECT_THAT(E.Message(), HasSubstr("\"" + Options.DatabasePath + "\""));
    }
}

// Uses the call that opens the script itself, where the tests above hand over a stream. Errors
// about the file are thrown as exceptions, since there is no script line to report.
TEST_F(ZcHostTest, ScriptFilesThatCannotBeRunAreNamedAndABomIsSkipped) {
    std::filesystem::create_directories(Dir / "folder.zcs");
    // The literal is split after the mark because a hexadecimal escape takes as many digits as
    // follow, and the "e" of echo is one. Binary mode writes the bytes unchanged.
    std::ofstream(Dir / "bom.zcs", std::ios::binary) << "\xEF\xBB\xBF" "echo с меткой\necho дальше\n";
    TZcHost Host(Options, Out);
    struct Case {
        const char* name;
        std::filesystem::path Script;
        const char* Message; // empty: it runs
    };
    const Case cases[] = {
        {"missing", Dir / "missing.zcs", "Нет файла сценария: "},
        {"a folder", Dir / "folder.zcs", " — папка, а не файл"},
        {"byte order mark", Dir / "bom.zcs", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Out.str("");
        // An empty message marks the case that has to run. The exact comparison shows that the
        // mark was dropped: left in place, it would have made the first word an unknown action.
        if (*c.Message == 0) {
            EXPECT_EQ(Host.RunScriptFile(c.Script.string()), 0) << Out.str();
            EXPECT_EQ(Out.str(), "с меткой\nдальше\n");
            continue;
        }
        try {
            Host.RunScriptFile(c.Script.string());
            ADD_FAILURE() << "ran";
        } catch (const Exception& E) {
            EXPECT_THAT(E.Message(), HasSubstr(c.Message));
            EXPECT_THAT(E.Message(), HasSubstr(c.Script.string()));
        }
    }
}

// The open command accepts a class identifier in braces as well as a name, and both have to lead
// to the same object.
TEST_F(ZcHostTest, ClassesAreMadeByCoClassNameOrIdentifier) {
    TZcHost Host(Options, Out);
    EXPECT_EQ(Run(Host, "open {7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}\nstate\n"), 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("объект: ZCFundModule"));
    // Cleared so that the checks below see the class list and not the module's name from the
    // script that was just run.
    Out.str("");
    Host.ListClasses();
    EXPECT_THAT(Out.str(), HasSubstr("ZCFundModule  (module, subsystem 1)  served"));
    EXPECT_THAT(Out.str(), HasSubstr("not served"));
}

TEST_F(ZcHostTest, TheSheetEditorAndTheCalculationFormAreWorkedAndAReportIsWritten) {
    // Set before the host is constructed; the test later checks that the report was written into
    // this folder.
    Options.ReportOutput = (Dir / "reports").string();
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/demo-spreadsheet.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "demo-spreadsheet.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    const std::string Text = Out.str();
    // Presence is checked here, not order. Лист1_Итоги!F1 is listed with two values, 25937,5 and
    // 39875, because the script prints it before and after typing a value, and both must occur:
    // equal figures would mean that the sheet had not been recalculated.
    for (const char* Part : {
             "Замена дотации нормативом НДФЛ, период 1 (не показан): Лист1 Лист1_Итоги БК",
             "Лист1!B1 = 182400",            // the server's planned receipts of territory 22
             "Лист1!D1 = 0,35",              // the normative of the budget's level
             "Лист1!F1 = 9120",              // =MIN(E1;B1*$БК!$B$1)
             "Лист1_Итоги!F1 = 25937,5",
             "БК!B1 = 0,1",
             "Лист1_Итоги!F1 = 39875",       // after the value typed
             "редактор закрыт, изменения приняты",
             "PL_CALCFORM!RES_AMOUNT = 132500",
             "CALCFORMULA=\"(B1+B2)*0,9+T0\"",
             "итог: расчетный лист: замена дотации нормативом 39 875\n",
             "итог: расчетная форма: 132 500\n",
         })
        EXPECT_THAT(Text, HasSubstr(Part));
    const std::string Prefix = "  отчет: ";
    const size_t At = Text.find(Prefix);
    // Fatal, because the position is used for arithmetic right below, and npos plus the length of
    // the prefix would point to an unrelated place.
    ASSERT_NE(At, std::string::npos) << Text;
    const size_t From = At + Prefix.size();
    // The path is the rest of the line after the prefix; it is cut at the newline so that it can
    // be used as a file name.
    const std::string Path = Text.substr(From, Text.find('\n', From) - From);
    EXPECT_TRUE(std::filesystem::is_regular_file(Path)) << Path;
    EXPECT_EQ(std::filesystem::path(Path).parent_path(), Dir / "reports");
}

// Converts a stored book of the old kind into the module's sheet. Cells are identified by a column
// identifier and a row, and the same columns are read for two rows to show that the rows were not
// mixed up.
TEST_F(ZcHostTest, ALegacyCalculationBookIsConvertedIntoTheModulesSheetAndShown) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/legacy.zcs");
    ASSERT_TRUE(Script);
    ASSERT_EQ(Host.RunScript(Script, "legacy.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    for (const char* Part : {
             "системный параметр customcalc.enabled = 1",
             "создан документ ZCExcelDocument модуля с шаблоном Шаблон зелькор расчет части фонда",
             "выполнено actCustomCalcConversion",
             "CCCONVERTER_FORM (показан): CELLS",
             // Stage 1 and 2 of the book's first budget, then the second's.
             "CELLS!Z00000000000000000000000000000JR5 = 50",
             "CELLS!Z00000000000000000000000000000KR5 = 0,9",
             "CELLS!Z00000000000000000000000000000MR5 = 0,92",
             "CELLS!Z00000000000000000000000000000JR6 = 150",
             "CELLS!Z00000000000000000000000000000LR6 = 20",
             "редактор закрыт, изменения приняты",
         })
        EXPECT_THAT(Out.str(), HasSubstr(Part));
    // Runs last because it clears the transcript examined above. The host is reused, as a syntax
    // error does not depend on its state.
    RunExpecting(Host, "sysparam\n", 1, {"s.zcs:1: строка 1: ожидалось sysparam ИМЯ ЗНАЧЕНИЕ"});
}

// Two different refusals: a name that matches no child of the object, and an object that exists
// but is no editor. The messages repeat what the script wrote, so that the user can see which of
// the two happened.
TEST_F(ZcHostTest, TheEditorCommandNamesWhatItCannotWork) {
    TZcHost Host(Options, Out);
    RunExpecting(Host, "document PL_CALCFORM\neditor ДРУГОЙ pages\n", 1, {"нет дочернего объекта ДРУГОЙ"});
    RunExpecting(Host, "open ZCFundModule\neditor - pages\n", 1, {"- не редактор расчетного листа или формы"});
}

TEST_F(ZcHostTest, TheHostsOwnPickersAndMethodDialogsAreWorkedByTheScript) {
    TZcHost Host(Options, Out);
    // Inserted directly through the server, since the picker needs a template in category 401 to
    // offer. As the first new record on the seed it gets identifier 303, which the script then
    // chooses.
    Host.Server().Execute(
        R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="insert" ID="" NAME="Дотации" CATEGORY_ID="401"/>)");
    // The two windows are worked differently: a list is given a row with choose, and a method
    // dialog gets its answer queued. The answer has to precede select, because that is the command
    // that opens the window.
    const int Result = Run(Host, "picker SP_DOC_TEMPLATE TemplateRef VIEW_CATEGORIES=401\n"
                                 "choose 303\n"
                                 "select\n"
                                 "picker PLCALCMETHODCOEFREFERENCE CALCMETHOD_REF PL_CALCMETHOD_ID=242\n"
                                 "answer ok\n"
                                 "select\n");
    EXPECT_EQ(Result, 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Шаблоны расчетных таблиц"));
    EXPECT_THAT(Out.str(), HasSubstr("выбраны ID: 303"));
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Параметры метода расчета"));
}

TEST_F(ZcHostTest, AnAddColumnDialogGivesTheColumnText) {
    TZcHost Host(Options, Out);
    // The parameter is quoted as a whole because it contains blanks, and the quotes inside it are
    // doubled, so CAPTION=\"\"x\"\" reaches the dialog as an attribute with ordinary quotes.
    const int Result =
        Run(Host, "picker ARM_FFP_XL_REF NewRef \"REFPARAMS=<REFS><REF CAPTION=\"\"x\"\" ZC_FUND_ID=\"\"161\"\" "
                  "ZC_VER_ID=\"\"151\"\" PARAM_ID=\"\"2\"\" GROUP=\"\"1\"\" REFNAME=\"\"ARM_FFP_XL_REF\"\"/></REFS>\"\n"
                  "answer ok\n"
                  "select\n");
    EXPECT_EQ(Result, 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Новая справочная колонка"));
    // The column's text carries the fund, the version and the parameter passed in above, so the
    // dialog returns its input and not just a caption.
    EXPECT_THAT(Out.str(), HasSubstr("Колонка: Объем дотаций\"\",ZC_FUND_ID=161,ZC_VER_ID=151,PARAM_ID=2,"
                                     "GROUP=1,REFNAME=ARM_FFP_XL_REF"));
}

// The dialog's action opens a window of its own, which is confirmed through the list of windows
// that state prints.
TEST_F(ZcHostTest, TheSourceDataDialogOpensTheSourceDataList) {
    TZcHost Host(Options, Out);
    const int Result = Run(Host, "open SrcParamValRefExcelReference\n"
                                 "action act_ViewSource\n"
                                 "state\n");
    EXPECT_EQ(Result, 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("окно: Показатели исходных данных"));
}

// The dates typed into the dialog have to arrive in the list's caption. The two other parts of
// that caption are empty here, which is why it begins with bare commas.
TEST_F(ZcHostTest, ThePlannedIncomeDialogOpensThePlanInRefListOnItsPeriod) {
    TZcHost Host(Options, Out);
    const int Result = Run(Host, "open PlanInRefExcelReference\n"
                                 "set edtPeriodFrom=01.01.2015\n"
                                 "set edtPeriodTill=31.03.2015\n"
                                 "action act_ViewSource\n"
                                 "state\n");
    // The list is the host's own window; the road runs without an error.
    EXPECT_EQ(Result, 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("выполнено act_ViewSource"));
    EXPECT_THAT(Out.str(), HasSubstr("edtCaption=, , с 01.01.2015 по 31.03.2015"));
}

// The title holds the method's name, which the script does not give: it passes just the identifier
// 241, so the name must have been looked up. Cancelling gives code 0, as making no choice is not
// an error.
TEST_F(ZcHostTest, TheMethodOneDialogTakesItsMethodNumberFromTheHostsDefinition) {
    TZcHost Host(Options, Out);
    const int Result = Run(Host, "picker ZCMethod1Reference CALCMETHOD_REF PL_CALCMETHOD_ID=241\n"
                                 "answer cancel\n"
                                 "select\n");
    EXPECT_EQ(Result, 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Параметры метода расчета \"Распределение "
                                     "пропорционально численности населения\""));
    EXPECT_THAT(Out.str(), HasSubstr("выбор не сделан"));
}

// Covers the life of a calculation form attached to the grant's amount: its inputs are filled, the
// result goes into the amount, and after the form is deleted the amount is zero.
TEST_F(ZcHostTest, TheGrantsFundAmountIsComputedByItsCalculationForm) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/grant-calcform.zcs");
    ASSERT_EQ(Host.RunScript(Script, "grant-calcform.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    const std::string Text = Out.str();
    EXPECT_THAT(Text, HasSubstr("PL_CALCFORM!B1 = 1200000000"));
    EXPECT_THAT(Text, HasSubstr("PL_CALCFORM!B2 = 300000000"));
    // Neither an input nor their plain sum, which is 1500000000, so the value can have reached the
    // field only as the form's own result.
    EXPECT_THAT(Text, HasSubstr("edtFundAmount=1650000000,00"));
    EXPECT_THAT(Text, HasSubstr("итог: объем фонда по расчетной форме 1 650 000 000,00\n"));
    EXPECT_THAT(Text, HasSubstr("Удалить расчетную форму \"Объем фонда\"?"));
    EXPECT_THAT(Text, HasSubstr("edtFundAmount=0,00"));
}

// The sheet is added first because the edit needs a book to write out. The printed record then
// shows that the book is still in the document after the round trip through the file.
TEST_F(ZcHostTest, ACalculationBookIsEditedThroughAnXlsxFile) {
    TZcHost Host(Options, Out);
    RunExpecting(Host,
                 "document ZCExcelDocument\n"
                 "action actAddClearSheet\n"
                 "action actXLEdit\n"
                 "xml\n",
                 0, {"workbook: ", "calcbook-1.xlsx", "<CALC_BOOK>", "<PARAMS"});
}

// Builds a book from a template and adds a reference column through the dialog tested above, then
// checks where the column's description is kept.
TEST_F(ZcHostTest, ACalculationBookIsMadeFromTheDefaultTemplatesAndGetsAReferenceColumn) {
    TZcHost Host(Options, Out);
    std::ifstream Script(std::string(ZELCOR_EXAMPLES) + "/calcbook-templates.zcs");
    ASSERT_EQ(Host.RunScript(Script, "calcbook-templates.zcs", ZELCOR_EXAMPLES), 0) << Out.str();
    const std::string Text = Out.str();
    EXPECT_THAT(Text, HasSubstr("[окно] Новая справочная колонка"));
    EXPECT_THAT(Text, HasSubstr("[окно] Шаблоны расчетных таблиц"));
    EXPECT_THAT(Text, HasSubstr("> выбрано: 219"));
    EXPECT_THAT(Text, HasSubstr("workbook: "));
    // The column's parameter text is kept with the book's header cell.
    EXPECT_THAT(Text, HasSubstr("<PARAMS>\"$C$3=\"\"REFSID="));
    // The same text as in the dialog's test with its quotes doubled once more: two after "дотаций"
    // there, four here. The description is stored as a quoted value inside another quoted value,
    // and a reader has to undo both levels.
    EXPECT_THAT(Text, HasSubstr("Колонка: Объем дотаций\"\"\"\",ZC_FUND_ID=161,ZC_VER_ID=151,PARAM_ID=2,"
                                "GROUP=1,REFNAME=ARM_FFP_XL_REF\"\"\",Template=</PARAMS>"));
}

} // namespace
