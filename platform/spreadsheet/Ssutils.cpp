#include "platform/spreadsheet/Ssutils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

namespace Ssutils {

int RecalcFactTable(const std::string& FactTable) {
    XmlElement Request = Xmlutils::CreateDocumentWithRoot("SPREADSHEET");
    Request.SetAttribute("action", "recalc_fact_table");
    Request.SetAttribute("FACT_TABLE", FactTable);
    const XmlElement Reply = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    return StrToIntDef(Reply.GetAttribute("RECALCULATED"), 0);
}

} // namespace Ssutils
