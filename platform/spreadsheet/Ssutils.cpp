#include "platform/spreadsheet/Ssutils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"

namespace Ssutils {

int RecalcFactTable(const std::string& FactTable) {
    const XmlElement Request =
        RequestXML::Processor("SPREADSHEET", "recalc_fact_table", {{"FACT_TABLE", FactTable}});
    const XmlElement Reply = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    return StrToIntDef(Reply.GetAttribute("RECALCULATED"), 0);
}

} // namespace Ssutils
