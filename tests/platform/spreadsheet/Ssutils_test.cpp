// The package's shared routines: column letters, flags, number texts, the
// template list and the fact-table recalculation requests, the switch.

#include "platform/spreadsheet/Ssutils.h"

#include "support/ScriptedServer.h"

#include "platform/server/Nerror.h"

#include "platform/sys/Sys_dm.h"

#include <gtest/gtest.h>

namespace {

// Checks the spreadsheet helpers in two groups. Conversions of column letters, flags and numbers
// are compared value by value. Calls that reach the server run against a ScriptedServer local to
// the test: replies are set up first, the calls follow, and where requests are compared, their
// full texts must match in order. The last test works the switch through the shared SysDM(), where
// its final "0" stays set.
TEST(SsutilsTest, ColumnLettersAndNumbers) {
    struct Case {
        int32_t Index;
        const char* Letters;
    } Cases[] = {{1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}};
    // Letters count from 1 with no zero digit: 27 is 1*26+1, so AA, and 256 is 9*26+22, so IV.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Letters);
        EXPECT_EQ(Ssutils::getNameByIndex(C.Index), C.Letters);
        EXPECT_EQ(Ssutils::getIndexByName(C.Letters), C.Index);
    }
    // Numbers outside 1 to 256 give an empty text, and the way back gives 0 for "no column".
    EXPECT_EQ(Ssutils::getNameByIndex(0), "");
    EXPECT_EQ(Ssutils::getNameByIndex(257), "");
    EXPECT_EQ(Ssutils::getIndexByName("iv"), 256);
    // IW would be 9*26+23 = 257, one past the last column.
    EXPECT_EQ(Ssutils::getIndexByName("IW"), 0);
    EXPECT_EQ(Ssutils::getIndexByName("A1"), 0);
    EXPECT_EQ(Ssutils::getIndexByName(""), 0);
}

TEST(SsutilsTest, FlagTexts) {
    // "-1" counts as true but "2" below does not, so this is no test for nonzero.
    for (const char* T : {"1", "true", "True", "-1", " да "})
        EXPECT_TRUE(Ssutils::SSStrToBool(T)) << T;
    for (const char* T : {"0", "", "false", "2", "нет"})
        EXPECT_FALSE(Ssutils::SSStrToBool(T)) << T;
    EXPECT_EQ(Ssutils::SSBoolToStr(true), "1");
    EXPECT_EQ(Ssutils::SSBoolToStr(false), "0");
}

TEST(SsutilsTest, NumberTexts) {
    EXPECT_EQ(Ssutils::NumberText(12.5), "12.5");
    EXPECT_EQ(Ssutils::NumberText(-0.0), "0");
    // The sum is not exactly 0.3 in binary; the text keeps the digits that tell the two apart.
    EXPECT_EQ(Ssutils::NumberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(Ssutils::NumberText(1e21), "1e+21");
    EXPECT_EQ(Ssutils::ReadNumber("1,5"), 1.5);
    // ReadNumber takes a comma as the decimal sign but refuses spaces; ReadAmount drops grouping
    // spaces, no-break ones included.
    EXPECT_EQ(Ssutils::ReadNumber(" 1.5"), std::nullopt);
    EXPECT_EQ(Ssutils::ReadNumber(""), std::nullopt);
    EXPECT_EQ(Ssutils::ReadAmount("1 234,50"), 1234.5);
    // The literal is split because the digits after \xA0 would otherwise be read as part of the
    // escape.
    EXPECT_EQ(Ssutils::ReadAmount("1\xC2\xA0" "234.5"), 1234.5);
    EXPECT_EQ(Ssutils::ReadAmount("Строк: 5"), std::nullopt);
    EXPECT_EQ(Ssutils::CustomNumberText(1234.5), "1234,5");
    EXPECT_EQ(Ssutils::FormatSettingsWithPoint().DecimalSeparator, '.');
}

TEST(SsutilsTest, TheTemplateListAsksTheServerForItsContext) {
    ScriptedServer Server;
    Server.On().Name("SPREADSHEET").Action("read_templates_names").Reply(
        R"(<SPREADSHEET><TEMPLATE KIND="1" NAME="Шаблон частей"/><TEMPLATE KIND="0" NAME="Мой"/></SPREADSHEET>)");
    EXPECT_EQ(Ssutils::GetListTemplates("read_templates_names", "", R"(<ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/>)"),
              "\"1=Шаблон частей\",0=Мой");
    // A context that does not parse is left out of the request, which still goes out.
    EXPECT_EQ(Ssutils::GetListTemplates("read_templates_names", "", "не XML"), "\"1=Шаблон частей\",0=Мой");
    Server.ExpectRequests({R"(<SPREADSHEET action="read_templates_names" NAME=""><ZC_FFPGRANTLIST SHEETNAME="ARM_PART1_SUM"/></SPREADSHEET>)",
                           R"(<SPREADSHEET action="read_templates_names" NAME=""/>)"});
}

TEST(Ssutils, TheFactTablesDependentSheetsAreRecalculatedByTheServer) {
    ScriptedServer Server;
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Attr("FACT_TABLE", "ZC_PARAMVAL")
        .Reply(R"(<SPREADSHEET FACT_TABLE="ZC_PARAMVAL" RECALCULATED="3"/>)");
    // The wider rule comes second, so ZC_PARAMVAL still gets its own reply.
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Reply("<SPREADSHEET/>");
    EXPECT_EQ(Ssutils::RecalcFactTable("ZC_PARAMVAL"), 3);
    // A reply without RECALCULATED counts as 0.
    EXPECT_EQ(Ssutils::RecalcFactTable("ZC_SUBFINDOC"), 0);
    EXPECT_EQ(Ssutils::RecalcFactTable(""), 0); // no table: nothing to ask
    Server.ExpectRequests({
        R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_PARAMVAL"/>)",
        R"(<SPREADSHEET action="recalc_fact_table" FACT_TABLE="ZC_SUBFINDOC"/>)",
    });
}

TEST(Ssutils, AFailedRecalculationReachesTheCaller) {
    ScriptedServer Server;
    Server.On().Fail(500, "0500 Сервер недоступен");
    EXPECT_THROW(Ssutils::RecalcFactTable("ZC_FFPGRANT"), ENError);
}

TEST(SsutilsTest, CalculationSheetsAreSwitchedOnByASystemParameter) {
    SysDM().SetSysParam("customcalc.enabled", "");
    EXPECT_FALSE(Ssutils::IsCustomCalcEnabled());
    SysDM().SetSysParam("customcalc.enabled", "1");
    EXPECT_TRUE(Ssutils::IsCustomCalcEnabled());
    SysDM().SetSysParam("customcalc.enabled", "0");
    EXPECT_FALSE(Ssutils::IsCustomCalcEnabled());
}

} // namespace
