#pragma once
// MonitoringUtils: how the source-data forms take part in monitoring: the
// switch, the default monitoring parameter of a planning reference kind,
// the allowed text values of a parameter and the defaults of the two
// monitoring reference stores. Plain routines; no state.

#include <cstdint>
#include <string>

namespace MonitoringUtils {

// The system parameter "monitoring.on" is exactly "1".
bool IsMonitoringOn();

// The reply's MONITORING_PARAM_ID to "get_monitoring_param_default"; 0 when
// absent or not a number. A failed request raises the server's error.
int64_t GetMonitoringParamDefault(int64_t PlanInRefKindID);
// The reply's TEXT_VALUE_LIST to "get_monitoring_param_text_value_list";
// empty when absent.
std::string GetMonitoringParamTextValueList(int64_t MonitoringParamID);

// The default records of the collection levels and of the value types.
int64_t GetMnRefDefaultValueA();
int64_t GetMnRefDefaultValueB();

} // namespace MonitoringUtils
