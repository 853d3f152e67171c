/*
 * Answers monitoring questions from three sources: the switch from a system parameter, a kind's
 * default parameter and a parameter's text values from the server, and two default records from
 * the planning data module. Both server calls go through AskMonitoringProcessor, which puts one
 * numeric key into the request and returns the root of the parsed reply; the caller then reads a
 * single attribute from it.
 */
#include "Planning/MonitoringUtils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

namespace {

// The reply root to a MONITORING_DATA_PROCESSOR request; null when the reply is empty.
XmlElement AskMonitoringProcessor(const std::string& Action, const std::string& KeyName,
                                  int64_t KeyValue) {
    const XmlElement Request =
        RequestXML::Processor("MONITORING_DATA_PROCESSOR", Action, {{KeyName, IntToStr(KeyValue)}});
    return Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
}

} // namespace

namespace MonitoringUtils {

bool IsMonitoringOn() {
    // The text is compared exactly, so "01" or "true" counts as off.
    return SysDM().GetSysParamValue("monitoring.on", false, "0") == "1";
}

int64_t GetMonitoringParamDefault(int64_t PlanInRefKindID) {
    const XmlElement Reply =
        AskMonitoringProcessor("get_monitoring_param_default", "planinrefkind_id", PlanInRefKindID);
    return StrToInt64Def(Reply.GetAttribute("MONITORING_PARAM_ID"), 0);
}

std::string GetMonitoringParamTextValueList(int64_t MonitoringParamID) {
    const XmlElement Reply = AskMonitoringProcessor("get_monitoring_param_text_value_list",
                                                    "monitoring_param_id", MonitoringParamID);
    return Reply.GetAttribute("TEXT_VALUE_LIST");
}

int64_t GetMnRefDefaultValueA() {
    return PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsMnGroupLevel);
}

int64_t GetMnRefDefaultValueB() {
    return PlanningDM().GetMnRefDefaultValue(PlanningDM().cdsMnValueType);
}

} // namespace MonitoringUtils
