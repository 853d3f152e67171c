// The totals row of the accepted filter, as the server computes it.

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

void TfrmZCParamValList::LoadTotals() {
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_PARAMVAL_TOTALS");
    TStringList Out;
    const TNFieldDefs& Defs = TotalsDataStore->FieldDefs();
    for (int I = 0; I < Defs.Count(); ++I) {
        const std::string& Name = Defs[I]->Name();
        if (Name.starts_with("PARAMVAL") || Name.starts_with("VALAMOUNT") || Name.starts_with("NPAMOUNT"))
            Out.Add(Name);
    }
    // The totals of the accepted filter: the rows shown are its rows.
    Request.SetAttributes({{"action", "get_totals"},
                           {"ZC_VER_ID", VarToStr(FOldVerValue)},
                           {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                           {"ZC_PARAMVALTYPE_ID", IntToStr(FParamValTypeID)},
                           {"PL_DEPTAFFILIATION_ID", VarToStr(FOldDeptAffiliationValue)},
                           {"PERIOD", IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), -1))},
                           {"EXPENSETYPE_ID", VarToStr(FOldExpenseTypeValue)},
                           {"OUT", Out.CommaText()}});
    const XmlElement Answer = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    cdsTotals->Close();
    TotalsDataStore->Clear();
    TotalsDataStore->PutXMLData(Answer);
    cdsTotals->Open();
}
