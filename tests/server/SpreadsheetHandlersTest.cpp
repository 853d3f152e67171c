// The spreadsheet package's requests answered by the embedded server: the
// column functions over the example's budgets, planned receipts and
// normatives, the template list and the recalculation of a fact table's sheets;
// the templates and the sheets kept by link, and the sheets a save carries.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"
#include "server/SpreadsheetHandlers.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;

namespace {

// Each test gets a fresh fixture object from GoogleTest, and with it a new server, so records put
// by one test are never seen by another and the fixed identifiers can't collide between tests. The
// fixture has the same name as the global scope that holds the handlers, so inside these tests the
// handlers' own functions need a leading ::.
class SpreadsheetHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed supplies what the tests read without putting it themselves: budgets 101 and 109
        // with their figures, the standard templates and the system parameters. A change in that
        // data shifts the expected replies below.
        server.LoadSeed(server_test::ExampleSeedDir());
        // A consolidated budget of level 5 with two settlements (level 6).
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="250" VERSION="1" PARENT_ID="4" BUDGLEVEL_ID="5" TERRITORY_ID="24"/>)"));
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="251" VERSION="1" PARENT_ID="250" BUDGLEVEL_ID="6" TERRITORY_ID="24"/>)"));
        // Budget 252 hangs under 251, not directly under 250, so finding its level 5 budget takes
        // two steps up the PARENT_ID chain, where 251 needs one.
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="252" VERSION="1" PARENT_ID="251" BUDGLEVEL_ID="6" TERRITORY_ID="24"/>)"));
    }

    // Wraps the columns and the rows into one calc_values request, functions first, and returns
    // the reply as raw text. The tests compare that text whole, so the order of attributes and
    // elements in the reply counts as well as the values.
    std::string Calc(const std::string& Func, const std::string& Rows) {
        return server.Execute(R"(<FUNCTION action="calc_values" FACT_TABLE="ZC_FFPGRANT" KEY_FIELDS="ZC_BUDGET_ID">)" +
                              Func + Rows + "</FUNCTION>");
    }

    // The database lives in memory and goes away with the fixture, so nothing has to be cleaned up
    // after a test.
    TAppServer server{":memory:"};
};

// The reply repeats each INDEX beside its value, which is how a value is matched to the row that
// asked for it.
const char* const Budgets101And109 = R"(<ROW INDEX="1" ZC_BUDGET_ID="101"/><ROW INDEX="2" ZC_BUDGET_ID="109"/>)";

// NAME_STRING picks the figure: 0 gives the whole receipts of the territory, 1 the share of the
// budget's own level. For budget 101 the share is 182400 * 0.35 = 63840 and for 109 it is 512800 *
// 0.3 = 153840, the same normatives the next test reads directly.
TEST_F(SpreadsheetHandlers, PlannedReceiptsOfTheTerritoryOrOfTheBudgetsOwnLevel) {
    // Three columns go in one request and come back in the same order under their own NAME. The
    // second and third leave out NAME_ZC_VER and NAME_KADMD and are still answered. With
    // NAME_COMBOBOX 1 there is nothing to add up, and each row then gets a 0 instead of being
    // dropped.
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_ZCFFP_PLANINLINESUMS"><PARAM NAME="NAME_ZC_VER" VALUE="151"/>)"
                   R"(<PARAM NAME="NAME_COMBOBOX" VALUE="0"/><PARAM NAME="NAME_STRING" VALUE="0"/>)"
                   R"(<PARAM NAME="NAME_KD" VALUE="10102010010000110"/><PARAM NAME="NAME_KADMD" VALUE="182"/></FUNC>)"
                   R"(<FUNC NAME="FUNC_NAME_2" ID="FUNC_ZCFFP_PLANINLINESUMS"><PARAM NAME="NAME_COMBOBOX" VALUE="0"/>)"
                   R"(<PARAM NAME="NAME_STRING" VALUE="1"/><PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)"
                   R"(<FUNC NAME="FUNC_NAME_3" ID="FUNC_ZCFFP_PLANINLINESUMS"><PARAM NAME="NAME_COMBOBOX" VALUE="1"/>)"
                   R"(<PARAM NAME="NAME_STRING" VALUE="0"/><PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)",
                   Budgets101And109),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="182400"/><ROW INDEX="2" VALUE="512800"/></FUNC>)"
              R"(<FUNC NAME="FUNC_NAME_2"><ROW INDEX="1" VALUE="63840"/><ROW INDEX="2" VALUE="153840"/></FUNC>)"
              R"(<FUNC NAME="FUNC_NAME_3"><ROW INDEX="1" VALUE="0"/><ROW INDEX="2" VALUE="0"/></FUNC></FUNCTION>)");
}

TEST_F(SpreadsheetHandlers, NormativesOfTheSubjectAndOfTheBudgetsLevel) {
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_ZCFFP_PLANINNORMASSIGN"><PARAM NAME="NAME_COMBOBOX" VALUE="0"/>)"
                   R"(<PARAM NAME="NAME_STRING" VALUE="NORM_SUBJECT"/><PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)"
                   R"(<FUNC NAME="FUNC_NAME_2" ID="FUNC_ZCFFP_PLANINNORMASSIGN"><PARAM NAME="NAME_COMBOBOX" VALUE="0"/>)"
                   R"(<PARAM NAME="NAME_STRING" VALUE="-1"/><PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)",
                   Budgets101And109),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="0.65"/><ROW INDEX="2" VALUE="0.65"/></FUNC>)"
              R"(<FUNC NAME="FUNC_NAME_2"><ROW INDEX="1" VALUE="0.35"/><ROW INDEX="2" VALUE="0.3"/></FUNC></FUNCTION>)");
}

// The value is the identifier of the nearest budget of level NAME_BUDGLEVEL, counting the row's
// own budget. So 250 answers itself, 251 reaches 250 in one step and 252 in two, by way of 251.
// Rows 101 and 999 lead to no such budget and get 0. A row may name its budget by BUDGET_ID as
// well as by the key field ZC_BUDGET_ID.
TEST_F(SpreadsheetHandlers, SubordinateBudgetsAreKeyedByTheirConsolidatedBudget) {
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_PL_BUDGLEVEL_CHILDREN" CAPTION="Подчинённые бюджеты">)"
                   R"(<PARAM NAME="NAME_BUDGLEVEL" VALUE="5"/></FUNC>)",
                   R"(<ROW INDEX="1" ZC_BUDGET_ID="101"/><ROW INDEX="2" BUDGET_ID="250"/>)"
                   R"(<ROW INDEX="3" BUDGET_ID="251"/><ROW INDEX="4" BUDGET_ID="252"/><ROW INDEX="5" ZC_BUDGET_ID="999"/>)"),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="0"/><ROW INDEX="2" VALUE="250"/>)"
              R"(<ROW INDEX="3" VALUE="250"/><ROW INDEX="4" VALUE="250"/><ROW INDEX="5" VALUE="0"/></FUNC></FUNCTION>)");
}

// A custom function keeps its place in the reply as an empty FUNC, so the other columns stay
// matched by name. A function of the EXTRA section carries the total of its rows in VALUE, here
// 63840 + 153840 = 217680, and still lists the rows. NAME_COMBOBOX is left out here, and the
// figures equal those given for 0.
TEST_F(SpreadsheetHandlers, CustomFunctionsHaveNoServerValuesAndTheExtraSectionGetsTheSum) {
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_CUSTOM"/>)"
                   R"(<FUNC NAME="FUNC_NAME_2" ID="FUNC_ZCFFP_PLANINLINESUMS" SECTION="EXTRA"><PARAM NAME="NAME_STRING" VALUE="1"/>)"
                   R"(<PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)",
                   Budgets101And109),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"/><FUNC NAME="FUNC_NAME_2" VALUE="217680"><ROW INDEX="1" VALUE="63840"/>)"
              R"(<ROW INDEX="2" VALUE="153840"/></FUNC></FUNCTION>)");
}

TEST_F(SpreadsheetHandlers, AnUnknownFunctionIsRefused) {
    // One unknown ID is enough to refuse the request, even with no rows to calculate. The message
    // names the function and ends with the request's element and action, so the failing call can
    // be told from the text alone.
    const ENError E = Refusal(server, R"(<FUNCTION action="calc_values"><FUNC NAME="F" ID="FUNC_NONE"/></FUNCTION>)");
    EXPECT_EQ(E.Message(), "0404 Неизвестная функция расчетного листа \"FUNC_NONE\": FUNCTION action=\"calc_values\"");
}

// OWNER is compared with the name of the element inside the request and MATCH with that element's
// attributes. Template 260 passes both, while 262 has the right owner but another SHEETNAME and is
// left out. Template 263 has no owner and is offered everywhere. The first entry of the reply
// comes from the seed.
TEST_F(SpreadsheetHandlers, TemplatesAreListedForTheirOwnerAndConditions) {
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="260" VERSION="1" NAME="Шаблон частей" KIND="1" OWNER="ZC_FFPGRANTLIST" MATCH="SHEETNAME=ARM_PART1_SUM"/>)"));
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="262" VERSION="1" NAME="Шаблон норматива" OWNER="ZC_FFPGRANTLIST" MATCH="SHEETNAME=ARM_ADITIONALNORM"/>)"));
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="263" VERSION="1" NAME="Общий" KIND="0"/>)"));
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="read_templates_names" NAME=""><ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/></SPREADSHEET>)"),
              R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор расчет части фонда"/>)"
              R"(<TEMPLATE KIND="1" NAME="Шаблон частей"/><TEMPLATE KIND="0" NAME="Общий"/></SPREADSHEET>)");
    // Without a context element no owner can match, so only the template without an owner remains.
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="read_templates_names" NAME=""/>)"),
              R"(<SPREADSHEET><TEMPLATE KIND="0" NAME="Общий"/></SPREADSHEET>)");
}

// Columns count from 0, so COLUMN 1 is B and COLUMN 2 is C. The formula =B1*3 in column 2
// therefore takes the 10 stored in column 1 and must replace the stale 7 with 30.
TEST_F(SpreadsheetHandlers, TheSheetsOfAFactTableAreCalculatedAgain) {
    // Stored with a stale result: 10 * 3 is not 7.
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="270" VERSION="1" LINK="ZC_SUBSIDYFSSR=15" KEY_FIELDS="ID">)"
        R"(<CELL_TEMPLATES><COORD COLUMN="1" AMOUNTFIELD="AMOUNT"/><COORD COLUMN="2" FORMULA="=B1*3" READONLY="1"/></CELL_TEMPLATES>)"
        R"(<PARAMS><![CDATA[FACT_TABLE=ZC_SUBFINDOC]]></PARAMS>)"
        R"(<ROWS><ROW KEY="1"><C COL="1" V="10"/><C COL="2" V="7"/></ROW></ROWS></SPREADSHEET>)"));
    // This sheet belongs to another fact table, as its PARAMS text says, and is there to show that
    // the recalculation passes it by.
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="271" VERSION="1" LINK="ZC_FFPGRANT=1"><PARAMS><![CDATA[FACT_TABLE=ZC_FFPGRANT]]></PARAMS></SPREADSHEET>)"));
    // RECALCULATED counts the sheets of the named table only: 270 is counted, 271 is not.
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_SUBFINDOC"/>)"),
              R"(<SPREADSHEET FACT_TABLE="ZC_SUBFINDOC" RECALCULATED="1"/>)");
    // The sheet is read from the store, not from the reply, to prove that the result was saved.
    // The save raises VERSION from 1 to 2, while the input cell keeps its 10.
    const XmlElement Sheet = server.ReadRecord("SPREADSHEET", 270);
    EXPECT_EQ(Sheet.GetAttribute("VERSION"), "2");
    EXPECT_EQ(Sheet.FirstChildElement("ROWS").FirstChildElement("ROW").Xml(), R"(<ROW KEY="1"><C COL="1" V="10"/><C COL="2" V="30"/></ROW>)");
    // An unchanged version shows that the other table's sheet was not even rewritten.
    EXPECT_EQ(server.ReadRecord("SPREADSHEET", 271).GetAttribute("VERSION"), "1");
    // Without FACT_TABLE the request is refused; it doesn't fall back to recalculating every
    // sheet.
    EXPECT_EQ(Refusal(server, R"(<SPREADSHEET action="recalc_fact_table"/>)").Message(),
              "0400 Не указана таблица фактов (FACT_TABLE): SPREADSHEET action=\"recalc_fact_table\"");
}

TEST_F(SpreadsheetHandlers, TheSeedOffersTheStandardTemplatesOfTheWorkstationAndTheIndicators) {
    struct Case {
        const char* Context;
        const char* Reply;
    };
    // Each context is an element whose name is the owner and whose attribute is the condition. The
    // ARM_BUDGCORRECT2 case pins the empty answer: an owner with templates for other sheets still
    // gets none for this one. PARAMVALTYPE_ID 5 pins the opposite, three templates for one
    // condition, in a fixed order.
    const Case Cases[] = {
        {R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_PART3_SUM"/>)",
         R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор расчет части фонда"/></SPREADSHEET>)"},
        {R"(<ZC_FFPGRANTLIST SHEETNAME="BUDGPROVISION"/>)",
         R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор бюджетная обеспеченность"/></SPREADSHEET>)"},
        {R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_BUDGCORRECT2"/>)", "<SPREADSHEET/>"},
        {R"(<ZC_PARAMVAL PARAMVALTYPE_ID="2"/>)",
         R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор индекс налогового потенциала"/></SPREADSHEET>)"},
        {R"(<ZC_PARAMVAL PARAMVALTYPE_ID="5"/>)",
         R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон зелькор расчетный показатель ФР"/>)"
         R"(<TEMPLATE KIND="1" NAME="Шаблон зелькор показатель ФР выходные пособия"/>)"
         R"(<TEMPLATE KIND="1" NAME="Шаблон зелькор показатель ФР сумма рангов"/></SPREADSHEET>)"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Context);
        EXPECT_EQ(server.Execute(std::string(R"(<SPREADSHEET action="read_templates_names" NAME="">)") + c.Context +
                                 "</SPREADSHEET>"),
                  c.Reply);
    }
    // Every template a system parameter names is there to be read.
    for (const XmlElement& Param : server.ListRecords("SYSPARAM")) {
        const std::string Key = Param.GetAttribute("NAME");
        // Only parameters with ".templates." in their name hold a template name; the rest are
        // settings of other kinds and are skipped.
        if (Key.find(".templates.") == std::string::npos)
            continue;
        SCOPED_TRACE(Key);
        // The parameter's value is put into the NAME attribute as it is, without escaping, so
        // template names in the seed must not contain quotes or other XML markup.
        const XmlElement Sheet = Xmlutils::LoadFromXML(server.Execute(
            R"(<SPREADSHEET NAME=")" + Param.GetAttribute("VALUE") + R"(" action="read_template"/>)"));
        EXPECT_EQ(Sheet.GetAttribute("NAME"), Param.GetAttribute("VALUE"));
        // A usable template needs key fields to identify its rows and at least one column
        // description.
        EXPECT_FALSE(Sheet.GetAttribute("KEY_FIELDS").empty());
        EXPECT_TRUE(Sheet.FirstChildElement("CELL_TEMPLATES").FirstChildElement("COORD"));
    }
}

// The reply carries the template's own ID, 230, which a read by link that falls back to the same
// template leaves out. An unknown name is refused with 0404 and an empty one with 0400, so a
// caller can tell a missing template from a missing argument.
TEST_F(SpreadsheetHandlers, ATemplateIsReadAsASheetWithItsIdentifier) {
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET NAME="Шаблон зелькор расчетный показатель" action="read_template"/>)"),
              R"(<SPREADSHEET ID="230" NAME="Шаблон зелькор расчетный показатель" KEY_FIELDS="ZC_BUDGET_ID,BUDGET_LEVEL">)"
              R"(<CELL_TEMPLATES><COORD COLUMN="0" CAPTION="Бюджет" AMOUNTFIELD="ZCBudget_LU" READONLY="1" HIDEFOOTER="1"/>)"
              R"(<COORD COLUMN="2" CAPTION="Показатель" AMOUNTFIELD="VALAMOUNT"/></CELL_TEMPLATES>)"
              R"(<PARAMS><![CDATA["CAPTION_RULE=%ED_NAME%: расчетный показатель"]]></PARAMS></SPREADSHEET>)");
    EXPECT_EQ(Refusal(server, R"(<SPREADSHEET NAME="Нет такого" action="read_template"/>)").Message(),
              "0404 Шаблон расчетной таблицы \"Нет такого\" не найден: SPREADSHEET action=\"read_template\"");
    EXPECT_EQ(Refusal(server, R"(<SPREADSHEET NAME="" action="read_template"/>)").Message(),
              "0400 Не указано имя шаблона расчетной таблицы (NAME): SPREADSHEET action=\"read_template\"");
}

TEST_F(SpreadsheetHandlers, SheetsAreFoundByTheirLink) {
    // Sheet 272 has no PARENTTEMPLATE, but its NAME is that of a template; 273 has a name of its
    // own and keeps the template in PARENTTEMPLATE. The two parent cases below reach the same
    // answer by these two ways.
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="272" VERSION="3" LINK="ZCPARAMVAL=2;15;3;1;7" NAME="Шаблон зелькор индекс налогового потенциала" KEY_FIELDS="ZC_BUDGET_ID"/>)"));
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="273" VERSION="1" LINK="ZCPARAMVAL=2;15;3;1;;INP" NAME="Свой" PARENTTEMPLATE="Шаблон зелькор индекс налогового потенциала"/>)"));
    // The same text as the record put above: both reads must return a stored sheet whole, with its
    // ID, VERSION and LINK.
    const std::string Stored =
        R"(<SPREADSHEET ID="272" VERSION="3" LINK="ZCPARAMVAL=2;15;3;1;7" NAME="Шаблон зелькор индекс налогового потенциала" KEY_FIELDS="ZC_BUDGET_ID"/>)";
    struct Case {
        const char* Name;
        std::string Request;
        std::string Reply;
    };
    // Links are compared as whole strings, so a link ending in 8 finds nothing although only its
    // last part differs from the stored one. A link that finds nothing is no error: it gives 0, an
    // empty element or an empty PARENTTEMPLATE. Only read_by_link with a NAME falls back to the
    // template, and that copy has neither ID nor LINK, since no sheet is stored yet.
    const Case Cases[] = {
        {"stored", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" action="has_calcbook"/>)",
         R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" HAS_CALCBOOK="1"/>)"},
        {"another column", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" action="has_calcbook"/>)",
         R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" HAS_CALCBOOK="0"/>)"},
        {"simple read", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" action="read_by_link_simple"/>)", Stored},
        {"simple read of none", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" action="read_by_link_simple"/>)",
         "<SPREADSHEET/>"},
        {"read", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" NAME="" action="read_by_link"/>)", Stored},
        {"read of none", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" NAME="" action="read_by_link"/>)",
         "<SPREADSHEET/>"},
        {"read of none from a template",
         R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" NAME="Шаблон зелькор расчетный показатель" action="read_by_link"/>)",
         R"(<SPREADSHEET NAME="Шаблон зелькор расчетный показатель" KEY_FIELDS="ZC_BUDGET_ID,BUDGET_LEVEL">)"
         R"(<CELL_TEMPLATES><COORD COLUMN="0" CAPTION="Бюджет" AMOUNTFIELD="ZCBudget_LU" READONLY="1" HIDEFOOTER="1"/>)"
         R"(<COORD COLUMN="2" CAPTION="Показатель" AMOUNTFIELD="VALAMOUNT"/></CELL_TEMPLATES>)"
         R"(<PARAMS><![CDATA["CAPTION_RULE=%ED_NAME%: расчетный показатель"]]></PARAMS></SPREADSHEET>)"},
        {"parent by name", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" action="get_parenttemplate"/>)",
         R"(<SPREADSHEET PARENTTEMPLATE="Шаблон зелькор индекс налогового потенциала"/>)"},
        {"parent kept", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;;INP" action="get_parenttemplate"/>)",
         R"(<SPREADSHEET PARENTTEMPLATE="Шаблон зелькор индекс налогового потенциала"/>)"},
        {"parent of none", R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;8" action="get_parenttemplate"/>)",
         R"(<SPREADSHEET PARENTTEMPLATE=""/>)"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(server.Execute(c.Request), c.Reply);
    }
    // The four actions share one rule: a request without LINK is refused, and the message differs
    // only in the action it names.
    for (const char* Action : {"has_calcbook", "read_by_link_simple", "read_by_link", "get_parenttemplate"}) {
        SCOPED_TRACE(Action);
        EXPECT_EQ(Refusal(server, std::string(R"(<SPREADSHEET action=")") + Action + R"("/>)").Message(),
                  std::string("0400 Не указана ссылка расчетного листа (LINK): SPREADSHEET action=\"") + Action + "\"");
    }
}

// The steps build on each other: the first save creates the document, the second reuses its
// identifier to change one sheet and delete another, and the last must fail without leaving a
// trace.
TEST_F(SpreadsheetHandlers, ASaveStoresItsCalcTablesByLink) {
    server.RegisterReference("ZC_SUBSIDYFSSR");
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="274" VERSION="2" LINK="ZC_SUBSIDYFSSR=40" NAME="Старый"/>)"));
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="275" VERSION="1" LINK="ZC_SUBSIDYFSSR=41" NAME="Удаляемый"/>)"));

    // A new document: its sheet's link takes the identifier the save gives it.
    const XmlElement Saved = Xmlutils::LoadFromXML(server.Execute(
        R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="perform"><ZC_SUBSIDYFSSR ID="" CAPTION="Субсидия">)"
        R"(<CALCTABLES><SPREADSHEET LINK="ZC_SUBSIDYFSSR=%DOCUMENT_ID%" NAME="Новый" KEY_FIELDS="ID"/></CALCTABLES>)"
        R"(</ZC_SUBSIDYFSSR></REFERENCE>)"));
    // The identifier is known only from the reply, as the request sent an empty ID. It is needed
    // to find the sheet whose link had %DOCUMENT_ID% replaced by it.
    const std::string DocumentID = Saved.GetAttribute("ID");
    // The sheets are stored as records of their own, so the saved document comes back without
    // CALCTABLES.
    EXPECT_FALSE(Saved.FirstChildElement("CALCTABLES"));
    const std::vector<XmlElement> New =
        server.ListRecords("SPREADSHEET", {{"LINK", "ZC_SUBSIDYFSSR=" + DocumentID}}, true);
    // This has to be an ASSERT: with an empty list the test must stop here, because front() on an
    // empty vector is undefined behaviour.
    ASSERT_EQ(New.size(), 1u);
    EXPECT_EQ(New.front().GetAttribute("NAME"), "Новый");

    // An existing sheet is saved over, whatever version it was read with; a deleted one goes.
    server.Execute(R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="perform"><ZC_SUBSIDYFSSR ID=")" + DocumentID + R"(">)"
                   R"(<CALCTABLES><SPREADSHEET ID="274" VERSION="1" LINK="ZC_SUBSIDYFSSR=40" NAME="Изменен"/>)"
                   R"(<SPREADSHEET LINK="ZC_SUBSIDYFSSR=41" DELETED="1"/></CALCTABLES></ZC_SUBSIDYFSSR></REFERENCE>)");
    // The request came with version 1 while the stored sheet had 2. The save goes through
    // regardless and counts on from the stored version, which gives 3.
    EXPECT_EQ(server.ReadRecord("SPREADSHEET", 274).Xml(),
              R"(<SPREADSHEET ID="274" VERSION="3" LINK="ZC_SUBSIDYFSSR=40" NAME="Изменен"/>)");
    // The deletion named sheet 275 by LINK alone, without its ID. A record that is gone reads as
    // an element that tests false.
    EXPECT_FALSE(server.ReadRecord("SPREADSHEET", 275));
    // The stored document must not keep a second copy of its sheets either.
    EXPECT_FALSE(server.ReadRecord("ZC_SUBSIDYFSSR", std::stoll(DocumentID)).FirstChildElement("CALCTABLES"));

    // A sheet that names no link is refused with the whole save.
    const std::string Before = server_test::Snapshot(server);
    EXPECT_EQ(Refusal(server, R"(<REFERENCE ref_name="ZC_SUBSIDYFSSR" action="perform"><ZC_SUBSIDYFSSR ID="">)"
                              R"(<CALCTABLES><SPREADSHEET NAME="Без ссылки"/></CALCTABLES></ZC_SUBSIDYFSSR></REFERENCE>)")
                  .Message(),
              "0400 Расчетный лист без ссылки (LINK) в CALCTABLES");
    // The request also asked for a new document. Equal snapshots show that neither that document
    // nor any sheet stayed behind after the refusal.
    EXPECT_EQ(server_test::Snapshot(server), Before);
}

// StoreCalcTables is called directly here, without a document save around it, and has_calcbook
// then proves that the sheet can be found by its link. The leading :: reaches the handlers' scope,
// because the plain name means the test fixture here.
TEST_F(SpreadsheetHandlers, AHandlerStoresTheCalcTablesItsRequestCarries) {
    const XmlElement Tables = Xmlutils::LoadFromXML(
        R"(<CALCTABLES><SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" NAME="Столбец 7"/></CALCTABLES>)");
    ::SpreadsheetHandlers::StoreCalcTables(server, Tables, std::string());
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" action="has_calcbook"/>)"),
              R"(<SPREADSHEET LINK="ZCPARAMVAL=2;15;3;1;7" HAS_CALCBOOK="1"/>)");
}

} // namespace
