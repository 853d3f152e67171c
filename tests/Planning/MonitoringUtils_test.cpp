/*
 * Checks the monitoring helpers against three sources: a system parameter, a scripted server and
 * the planning data module's stores. The two server helpers send one request per call, turn a
 * missing attribute into 0 or an empty string, and raise an error when the request fails. SysDM
 * and PlanningDM are shared between tests, so tests that fill them also empty them at the end.
 */
#include "Planning/MonitoringUtils.h"

#include "platform/server/Nerror.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(MonitoringUtils, IsMonitoringOnOnlyForExactlyOne) {
    struct Case {
        const char* value;
        bool on;
    };
    // The value is compared as exact text. Trimming it or reading it as a number would let " 1",
    // "1 " and "01" through.
    const Case cases[] = {{"1", true},   {"0", false}, {"true", false}, {" 1", false},
                          {"1 ", false}, {"", false},  {"01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SysDM().SetSysParam("monitoring.on", c.value);
        EXPECT_EQ(MonitoringUtils::IsMonitoringOn(), c.on);
    }
    // With the parameters reset the switch has no value, which also counts as off.
    SysDM().Reset();
    EXPECT_FALSE(MonitoringUtils::IsMonitoringOn());
}

TEST(MonitoringUtils, GetMonitoringParamDefault) {
    struct Case {
        const char* name;
        const char* reply;
        int64_t result;
    };
    const Case cases[] = {
        {"value", R"(<ROOT MONITORING_PARAM_ID="77"/>)", 77},
        {"large value", R"(<ROOT MONITORING_PARAM_ID="9000000000"/>)", 9000000000},
        {"absent", R"(<ROOT/>)", 0},
        {"not a number", R"(<ROOT MONITORING_PARAM_ID="abc"/>)", 0},
        {"empty reply", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case keeps the request list down to this case's single call.
        ScriptedServer Server;
        Server.On().Name("MONITORING_DATA_PROCESSOR").Reply(c.reply);
        EXPECT_EQ(MonitoringUtils::GetMonitoringParamDefault(42), c.result);
        Server.ExpectRequests(
            {R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_default" planinrefkind_id="42"/>)"});
    }
}

TEST(MonitoringUtils, GetMonitoringParamTextValueList) {
    ScriptedServer Server;
    // This rule answers the first call only; the second falls through to the rule below, whose
    // reply lacks the attribute.
    Server.On()
        .Name("MONITORING_DATA_PROCESSOR")
        .Once()
        .Reply(R"(<ROOT TEXT_VALUE_LIST="Да,Нет,&quot;Не знаю&quot;"/>)");
    Server.On().Name("MONITORING_DATA_PROCESSOR").Reply(R"(<ROOT/>)");
    EXPECT_EQ(MonitoringUtils::GetMonitoringParamTextValueList(-5), R"(Да,Нет,"Не знаю")");
    EXPECT_EQ(MonitoringUtils::GetMonitoringParamTextValueList(6), "");
    Server.ExpectRequests(
        {R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id="-5"/>)",
         R"(<MONITORING_DATA_PROCESSOR action="get_monitoring_param_text_value_list" monitoring_param_id="6"/>)"});
}

TEST(MonitoringUtils, FailedRequestRaisesTheServerError) {
    ScriptedServer Server;
    Server.On().Name("MONITORING_DATA_PROCESSOR").Fail(3001, "3001 Ошибка");
    // A refused request is not treated like an empty reply, which would give 0.
    EXPECT_THROW(MonitoringUtils::GetMonitoringParamDefault(1), ENError);
    EXPECT_THROW(MonitoringUtils::GetMonitoringParamTextValueList(1), ENError);
}

TEST(MonitoringUtils, DefaultsOfTheTwoReferenceStores) {
    PlanningDM().ndsMnGroupLevel->PutXMLData(Xmlutils::LoadFromXML(
        R"(<ROWS><R ID="1" CAPTION="Район" IS_DEFAULT="0"/><R ID="2" CAPTION="Поселение" IS_DEFAULT="1"/></ROWS>)"));
    PlanningDM().ndsMnValueType->PutXMLData(Xmlutils::LoadFromXML(
        R"(<ROWS><R ID="8" CAPTION="Число" IS_DEFAULT="1"/><R ID="9" CAPTION="Текст" IS_DEFAULT="0"/></ROWS>)"));
    // The default is the row with IS_DEFAULT="1", wherever it stands: the second row here, the
    // first in the other store.
    EXPECT_EQ(MonitoringUtils::GetMnRefDefaultValueA(), 2);
    EXPECT_EQ(MonitoringUtils::GetMnRefDefaultValueB(), 8);
    PlanningDM().ndsMnValueType->Clear();
    EXPECT_EQ(MonitoringUtils::GetMnRefDefaultValueB(), 0);
    PlanningDM().ndsMnGroupLevel->Clear();
}

} // namespace
