// zchost played in-process: the demo session against an in-memory database,
// and the refusals a script meets, with the records checked on the server.

#include "tools/zchost/ZcHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ZcHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zc_host_XXXXXX").string();
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template;
        Options.DatabasePath = ":memory:";
        Options.RegistryPath = (Dir / "registry.txt").string();
        Options.SettingsPath = (Dir / "settings.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    int Run(TZcHost& Host, const std::string& Script) {
        std::istringstream In(Script);
        return Host.RunScript(In, "s.zcs", ZELCOR_EXAMPLES);
    }

    std::filesystem::path Dir;
    TZcHostOptions Options;
    std::ostringstream Out;
};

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
    EXPECT_EQ(Fund.GetAttribute("ID"), "303");
    EXPECT_EQ(Fund.GetAttribute("VERSION"), "1");
    EXPECT_EQ(Fund.GetAttribute("IS_PARTS"), "1");
    std::vector<std::string> Parts;
    for (const XmlElement& Row : Fund.GetElementsByTagName("ZC_FUND_LINE2"))
        if (Row.GetAttribute("CONTROL_CLASSNAME") == "TTzMaskEdit" &&
            !Row.GetAttribute("CONTROL_VALUE").empty())
            Parts.push_back(Row.GetAttribute("CONTROL_VALUE"));
    EXPECT_EQ(Parts, (std::vector<std::string>{"Софинансирование дорожной деятельности",
                                               "Софинансирование капитального ремонта школ"}));
    std::vector<std::string> Norms;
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
    for (const XmlElement& Row : Groups.front().GetElementsByTagName("ZC_BUDGET"))
        if (Row.HasAttribute("ID"))
            Members.push_back(Row.GetAttribute("ID") + ":" + Row.GetAttribute("BUDGET_ID"));
    EXPECT_EQ(Members, (std::vector<std::string>{"101:2", "102:3"}));
    // The transcript reads as the session: the reopened record is printed.
    EXPECT_THAT(Out.str(), HasSubstr("загружена запись 303"));
    EXPECT_THAT(Out.str(), HasSubstr("[окно] Взаимодействующие бюджеты"));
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
    // Shown in its grid: a row per budget in the saved row order, the amount
    // columns lettered, formulas in the user's notation.
    EXPECT_THAT(Out.str(), HasSubstr("  таблица: | Бюджет | Сумма (A) | Доля (B)\n"
                                     "          | 101 | 1500 | 0\n"
                                     "          | 102 | 2500 | 0\n"
                                     "  формула B1 = A1*0,1\n"
                                     "  формула B2 = A2*0,1\n"));
}

TEST_F(ZcHostTest, FormActionsDriveTheCurrentObjectsForm) {
    struct Case {
        const char* name;
        std::string Script;
        int Code;
        std::vector<std::string> Expected; // parts of the transcript
    };
    const std::string Fund = "document ZCFundDocument\nsetxml demo-fund.xml\n";
    const Case cases[] = {
        {"edit and check boxes",
         Fund + "check chkCalcTotal 1\ncheck chkIBR 0\nset edt_Caption=Фонд «Север» и юг\nstate\n", 0,
         {"    edt_Caption=Фонд «Север» и юг\n", "    chkIBR=0\n", "    chkCalcTotal=1\n",
          "    \"Налог на доходы физических лиц\",101.0.20.10010.00.0110.000,182,110\n"}},
        {"empty text", Fund + "set edtDescription=\nstate\n", 0, {"    edtDescription=\n"}},
        {"check needs 1 or 0", Fund + "check chkIBR 2\n", 1,
         {"s.zcs:3: строка 3: ожидалось check ИМЯ 1|0"}},
        {"unknown control", Fund + "set edtNothing=1\n", 1,
         {"s.zcs:3: ошибка: окно \"Редактирование фонда \"Фонд софинансирования расходных "
          "обязательств\"\": нет элемента edtNothing"}},
        {"unknown action", Fund + "action NoAction\n", 1, {"s.zcs:3: ошибка: ", ": нет действия NoAction"}},
        {"expected refusal goes on", Fund + "expect-error нет действия\naction NoAction\necho дальше\n", 0,
         {"ошибка (ожидаемая): ", "дальше"}},
        {"no current object", "set edt_Caption=x\n", 1, {"s.zcs:1: строка 1: нет текущего объекта"}},
    };
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Out.str("");
        EXPECT_EQ(Run(Host, c.Script), c.Code) << Out.str();
        for (const std::string& Part : c.Expected)
            EXPECT_THAT(Out.str(), HasSubstr(Part));
    }
    EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 2u) << "nothing was saved";
}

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
}

TEST_F(ZcHostTest, RefusedRequestsGiveClearErrorsAndLeaveTheDatabase) {
    struct Case {
        const char* name;
        std::string Request;
        const char* Code;
    };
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
        EXPECT_EQ(Host.Server().ListRecords("ZC_FUND").size(), 2u);
        EXPECT_EQ(Host.Server().ReadRecord("ZC_FUND", 162).Xml(), Before);
    }
}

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
        {"answer never used", "echo x\nanswer yes\n", "s.zcs:2: ответ сценария не понадобился"},
        {"window without answer",
         "document ZCBudgGroupDocument\npicker ZC_BUDGET zc_budget_ref MULTISELECT=1\nselect\n",
         "s.zcs:3: неожиданное сообщение"},
    };
    TZcHost Host(Options, Out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Out.str("");
        EXPECT_EQ(Run(Host, c.Script), 1);
        EXPECT_THAT(Out.str(), HasSubstr(c.Expected));
    }
}

TEST_F(ZcHostTest, ClassesAreMadeByCoClassNameOrIdentifier) {
    TZcHost Host(Options, Out);
    EXPECT_EQ(Run(Host, "open {7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}\nstate\n"), 0) << Out.str();
    EXPECT_THAT(Out.str(), HasSubstr("объект: ZCFundModule"));
    Out.str("");
    Host.ListClasses();
    EXPECT_THAT(Out.str(), HasSubstr("ZCFundModule  (module, subsystem 1)  served"));
    EXPECT_THAT(Out.str(), HasSubstr("not served"));
}

TEST_F(ZcHostTest, TheHostsOwnPickersAndMethodDialogsAreWorkedByTheScript) {
    TZcHost Host(Options, Out);
    Host.Server().Execute(
        R"(<REFERENCE ref_name="SP_DOC_TEMPLATE" action="insert" ID="" NAME="Дотации" CATEGORY_ID="401"/>)");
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

} // namespace
