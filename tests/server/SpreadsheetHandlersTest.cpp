// The spreadsheet package's requests answered by the embedded server: the
// column functions over the example's budgets, planned receipts and
// normatives, the template list and the recalculation of a fact table's sheets.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;

namespace {

class SpreadsheetHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        server.LoadSeed(server_test::ExampleSeedDir());
        // A consolidated budget of level 5 with two settlements (level 6).
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="250" VERSION="1" PARENT_ID="4" BUDGLEVEL_ID="5" TERRITORY_ID="24"/>)"));
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="251" VERSION="1" PARENT_ID="250" BUDGLEVEL_ID="6" TERRITORY_ID="24"/>)"));
        server.PutRecord("BUDGET", Xmlutils::LoadFromXML(R"(<BUDGET ID="252" VERSION="1" PARENT_ID="251" BUDGLEVEL_ID="6" TERRITORY_ID="24"/>)"));
    }

    std::string Calc(const std::string& Func, const std::string& Rows) {
        return server.Execute(R"(<FUNCTION action="calc_values" FACT_TABLE="ZC_FFPGRANT" KEY_FIELDS="ZC_BUDGET_ID">)" +
                              Func + Rows + "</FUNCTION>");
    }

    TAppServer server{":memory:"};
};

const char* const Budgets101And109 = R"(<ROW INDEX="1" ZC_BUDGET_ID="101"/><ROW INDEX="2" ZC_BUDGET_ID="109"/>)";

TEST_F(SpreadsheetHandlers, PlannedReceiptsOfTheTerritoryOrOfTheBudgetsOwnLevel) {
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

TEST_F(SpreadsheetHandlers, SubordinateBudgetsAreKeyedByTheirConsolidatedBudget) {
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_PL_BUDGLEVEL_CHILDREN" CAPTION="Подчинённые бюджеты">)"
                   R"(<PARAM NAME="NAME_BUDGLEVEL" VALUE="5"/></FUNC>)",
                   R"(<ROW INDEX="1" ZC_BUDGET_ID="101"/><ROW INDEX="2" BUDGET_ID="250"/>)"
                   R"(<ROW INDEX="3" BUDGET_ID="251"/><ROW INDEX="4" BUDGET_ID="252"/><ROW INDEX="5" ZC_BUDGET_ID="999"/>)"),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"><ROW INDEX="1" VALUE="0"/><ROW INDEX="2" VALUE="250"/>)"
              R"(<ROW INDEX="3" VALUE="250"/><ROW INDEX="4" VALUE="250"/><ROW INDEX="5" VALUE="0"/></FUNC></FUNCTION>)");
}

TEST_F(SpreadsheetHandlers, CustomFunctionsHaveNoServerValuesAndTheExtraSectionGetsTheSum) {
    EXPECT_EQ(Calc(R"(<FUNC NAME="FUNC_NAME_1" ID="FUNC_CUSTOM"/>)"
                   R"(<FUNC NAME="FUNC_NAME_2" ID="FUNC_ZCFFP_PLANINLINESUMS" SECTION="EXTRA"><PARAM NAME="NAME_STRING" VALUE="1"/>)"
                   R"(<PARAM NAME="NAME_KD" VALUE="10102010010000110"/></FUNC>)",
                   Budgets101And109),
              R"(<FUNCTION><FUNC NAME="FUNC_NAME_1"/><FUNC NAME="FUNC_NAME_2" VALUE="217680"><ROW INDEX="1" VALUE="63840"/>)"
              R"(<ROW INDEX="2" VALUE="153840"/></FUNC></FUNCTION>)");
}

TEST_F(SpreadsheetHandlers, AnUnknownFunctionIsRefused) {
    const ENError E = Refusal(server, R"(<FUNCTION action="calc_values"><FUNC NAME="F" ID="FUNC_NONE"/></FUNCTION>)");
    EXPECT_EQ(E.Message(), "0404 Неизвестная функция расчетного листа \"FUNC_NONE\": FUNCTION action=\"calc_values\"");
}

TEST_F(SpreadsheetHandlers, TemplatesAreListedForTheirOwnerAndConditions) {
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="260" VERSION="1" NAME="Шаблон частей" KIND="1" OWNER="ZC_FFPGRANTLIST" MATCH="SHEETNAME=ARM_PART1_SUM"/>)"));
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="262" VERSION="1" NAME="Шаблон норматива" OWNER="ZC_FFPGRANTLIST" MATCH="SHEETNAME=ARM_ADITIONALNORM"/>)"));
    server.PutRecord("SPREADSHEET_TEMPLATE", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET_TEMPLATE ID="263" VERSION="1" NAME="Общий" KIND="0"/>)"));
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="read_templates_names" NAME=""><ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/></SPREADSHEET>)"),
              R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон частей"/><TEMPLATE KIND="0" NAME="Общий"/></SPREADSHEET>)");
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="read_templates_names" NAME=""/>)"),
              R"(<SPREADSHEET><TEMPLATE KIND="0" NAME="Общий"/></SPREADSHEET>)");
}

TEST_F(SpreadsheetHandlers, TheSheetsOfAFactTableAreCalculatedAgain) {
    // Stored with a stale result: 10 * 3 is not 7.
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="270" VERSION="1" LINK="ZC_SUBSIDYFSSR=15" KEY_FIELDS="ID">)"
        R"(<CELL_TEMPLATES><COORD COLUMN="1" AMOUNTFIELD="AMOUNT"/><COORD COLUMN="2" FORMULA="=B1*3" READONLY="1"/></CELL_TEMPLATES>)"
        R"(<PARAMS><![CDATA[FACT_TABLE=ZC_SUBFINDOC]]></PARAMS>)"
        R"(<ROWS><ROW KEY="1"><C COL="1" V="10"/><C COL="2" V="7"/></ROW></ROWS></SPREADSHEET>)"));
    server.PutRecord("SPREADSHEET", Xmlutils::LoadFromXML(
        R"(<SPREADSHEET ID="271" VERSION="1" LINK="ZC_FFPGRANT=1"><PARAMS><![CDATA[FACT_TABLE=ZC_FFPGRANT]]></PARAMS></SPREADSHEET>)"));
    EXPECT_EQ(server.Execute(R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_SUBFINDOC"/>)"),
              R"(<SPREADSHEET FACT_TABLE="ZC_SUBFINDOC" RECALCULATED="1"/>)");
    const XmlElement Sheet = server.ReadRecord("SPREADSHEET", 270);
    EXPECT_EQ(Sheet.GetAttribute("VERSION"), "2");
    EXPECT_EQ(Sheet.FirstChildElement("ROWS").FirstChildElement("ROW").Xml(), R"(<ROW KEY="1"><C COL="1" V="10"/><C COL="2" V="30"/></ROW>)");
    EXPECT_EQ(server.ReadRecord("SPREADSHEET", 271).GetAttribute("VERSION"), "1");
    EXPECT_EQ(Refusal(server, R"(<SPREADSHEET action="recalc_fact_table"/>)").Message(),
              "0400 Не указана таблица фактов (FACT_TABLE): SPREADSHEET action=\"recalc_fact_table\"");
}

} // namespace
