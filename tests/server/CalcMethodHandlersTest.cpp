// The calculation methods the server runs for the financing documents: the
// product of source-data indicators, coefficients, and what it refuses.

#include "ServerTestUtils.h"

#include "platform/xml/Xmlutils.h"
#include "server/AppServer.h"

#include <gtest/gtest.h>

#include <string>

using server_test::Refusal;
using server_test::Snapshot;

namespace {

// Calc wraps this record into a request, and the reply shows what a method did to it. Budget 101
// has three different amounts, 10, 20 and 30, so a changed one stands out; budget 104 has 1, 0 and
// 0, so a result of 0 in AMOUNT is visible as a change. The outer ZC_SUBFINLINE is the container
// and the inner ones are the lines.
const std::string Record =
    R"(<ZC_SUBVENTIONFK ID="252" REMARK="было"><ZC_SUBFINLINE>)"
    R"(<ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" AMOUNT="10" AMOUNT2YEAR="20" AMOUNT3YEAR="30"/>)"
    R"(<ZC_SUBFINLINE LINE_NUMBER="2" ZC_BUDGET_ID="104" AMOUNT="1" AMOUNT2YEAR="0" AMOUNT3YEAR="0"/>)"
    R"(</ZC_SUBFINLINE></ZC_SUBVENTIONFK>)";

// The pieces are joined as plain text without escaping, so arguments must already be valid inside
// XML. Params goes in after the record as a sibling element; an empty string leaves the parameters
// out altogether.
std::string Calc(const std::string& ClassName, const std::string& Params,
                 const std::string& DocumentName = "ZC_SUBVENTIONFK") {
    return R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME=")" + ClassName +
           R"(" DOCUMENT_NAME=")" + DocumentName + R"(">)" + Record + Params +
           "</PLCALCMETHODACTORPROCESSOR>";
}

class CalcMethods : public ::testing::Test {
protected:
    // The database lives in memory and belongs to the fixture object, so each test starts from the
    // bare seed and no order between tests matters.
    void SetUp() override { server.LoadSeed(server_test::ExampleSeedDir()); }
    TAppServer server{":memory:"};
};

// For budget 101 the blocks give 18250 and 4125.8, and 18250 × 4125.8 = 75295850 replaces the
// AMOUNT of 10, while the amounts 20 and 30 stay. Budget 104 has no value in the first block: the
// factor counts as 0, AMOUNT goes from 1 to 0, and a message names the block and the budget. A
// source date is accepted with or without a time part.
TEST_F(CalcMethods, IndicatorProductPerBudgetWithAWarningForABudgetWithoutData) {
    const std::string Before = Snapshot(server);
    const std::string Params =
        R"(<PARAMS_XML><BLOCK1 ZC_SRCREFKIND_ID="284" PLANINREFSRC_ID="1" UNIT_ID="1" SRC_DATE="2024-01-01" BLOCK_NAME="Численность" FORM_TERRITORY="0" PLANINREFKIND_ID="2"/>)"
        R"(<BLOCK2 ZC_SRCREFKIND_ID="288" PLANINREFSRC_ID="3" UNIT_ID="3" SRC_DATE="2023-01-01T00:00:00" BLOCK_NAME="Норматив" FORM_TERRITORY="1" PLANINREFKIND_ID="5"/></PARAMS_XML>)";
    EXPECT_EQ(
        server.Execute(Calc("zelcor.calc.PopulationShareMethod", Params)),
        R"(<PLCALCMETHODACTORPROCESSOR><ZC_SUBVENTIONFK ID="252" REMARK="Рассчитано методом &quot;Распределение пропорционально численности населения&quot;"><ZC_SUBFINLINE>)"
        R"(<ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" AMOUNT="75295850" AMOUNT2YEAR="20" AMOUNT3YEAR="30" CALCSTR="18250 × 4125.8"/>)"
        R"(<ZC_SUBFINLINE LINE_NUMBER="2" ZC_BUDGET_ID="104" AMOUNT="0" AMOUNT2YEAR="0" AMOUNT3YEAR="0" CALCSTR="0 × 4125.8"/>)"
        R"(</ZC_SUBFINLINE></ZC_SUBVENTIONFK><MESSAGES><MESSAGE TEXT="Множитель &quot;Численность&quot;: нет значения для бюджета 104" TYPE="2"/></MESSAGES></PLCALCMETHODACTORPROCESSOR>)");
    // Nothing is stored.
    EXPECT_EQ(Snapshot(server), Before);
}

// Missing parameters are not an error here: the reply is a normal one that holds a message of TYPE
// 2 and leaves the record out. The expected messages are compared with raw XML, so their quotes
// are written as entities.
TEST_F(CalcMethods, ParametersWithoutUsableDataAnswerOnlyMessages) {
    struct Case {
        const char* name;
        std::string className;
        std::string params;
        std::string message;
    };
    const Case cases[] = {
        {"no blocks", "zelcor.calc.PopulationShareMethod", "<PARAMS_XML/>",
         "Не заданы параметры метода расчета"},
        {"a block without source data", "zelcor.calc.PopulationShareMethod",
         R"(<PARAMS_XML><BLOCK1 ZC_SRCREFKIND_ID="999" BLOCK_NAME="Норматив"/></PARAMS_XML>)",
         "Множитель &quot;Норматив&quot;: исходные данные не найдены"},
        {"no coefficient", "zelcor.calc.CoefficientMethod", "",
         "Не задан коэффициент метода расчета (COEF)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.Execute(Calc(c.className, c.params)),
                  R"(<PLCALCMETHODACTORPROCESSOR><MESSAGES><MESSAGE TEXT=")" + c.message +
                      R"(" TYPE="2"/></MESSAGES></PLCALCMETHODACTORPROCESSOR>)");
    }
}

TEST_F(CalcMethods, CoefficientScalesEveryAmount) {
    const XmlElement Reply = Xmlutils::LoadFromXML(
        server.Execute(Calc("zelcor.calc.CoefficientMethod", R"(<PARAMS_XML COEF="1.5"/>)")));
    const XmlElement Line = Reply.FirstElementByTagName("ZC_SUBFINLINE").FirstChildElement();
    EXPECT_EQ(
        Line.Xml(),
        R"(<ZC_SUBFINLINE LINE_NUMBER="1" ZC_BUDGET_ID="101" AMOUNT="15" AMOUNT2YEAR="30" AMOUNT3YEAR="45" CALCSTR="× 1.5"/>)");
}

// The ZC_FUND case also lacks a coefficient, which for a supported document gives only a message;
// the expected 400 means the document is checked first. The last request is written out by hand
// because Calc would put the record in.
TEST_F(CalcMethods, UnknownMethodsAndDocumentsAreRefused) {
    struct Case {
        const char* name;
        std::string request;
        int code;
    };
    const Case cases[] = {
        {"a class the server does not run", Calc("java.lang.Runtime", ""), 404},
        {"a seeded method the server does not run", Calc("zelcor.calc.Unknown", ""), 404},
        {"another document", Calc("zelcor.calc.CoefficientMethod", "", "ZC_FUND"), 400},
        {"no record",
         R"(<PLCALCMETHODACTORPROCESSOR action="calc" JAVACLASS_NAME="zelcor.calc.CoefficientMethod" DOCUMENT_NAME="ZC_SUBSIDYFSSR"/>)",
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(server, c.request).Code(), c.code);
    }
}

} // namespace
