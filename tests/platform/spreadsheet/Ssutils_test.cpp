#include "platform/spreadsheet/Ssutils.h"

#include "platform/server/Nerror.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace {

TEST(Ssutils, TheFactTablesDependentSheetsAreRecalculatedByTheServer) {
    ScriptedServer Server;
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Attr("FACT_TABLE", "ZC_PARAMVAL")
        .Reply(R"(<SPREADSHEET FACT_TABLE="ZC_PARAMVAL" RECALCULATED="3"/>)");
    Server.On().Name("SPREADSHEET").Action("recalc_fact_table").Reply("<SPREADSHEET/>");
    EXPECT_EQ(Ssutils::RecalcFactTable("ZC_PARAMVAL"), 3);
    EXPECT_EQ(Ssutils::RecalcFactTable("ZC_SUBFINDOC"), 0);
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

} // namespace
