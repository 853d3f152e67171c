// The save of the workstation: the rows of the accepted filter, the held
// calculation sheets and the totals rows in one "perform" of "ZC_PARAMVAL".

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// A value as a save sends it: the stored text, which the records write with
// a point and exactly the digits held; empty for none.
std::string StoredText(const TField* Field) {
    const TFieldData& Data = Field->Data();
    return Data.Null ? std::string() : Data.Text;
}

} // namespace

void TfrmZCParamValList::SaveParamValues() {
    // 1. The filter the rows were loaded with.
    CheckFilter("Не указана версия зелькора!");

    // 2. The request.
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("TASK");
    const XmlElement Reference = Root.AppendElement("REFERENCE");
    Reference.SetAttributes({{"ref_name", "ZC_PARAMVAL"},
                             {"action", "perform"},
                             {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                             {"ZC_VER_ID", VarToStr(FOldVerValue)},
                             {"PERIOD", VarToStr(FOldPeriodValue)}});
    if (!VarToStr(FOldDeptAffiliationValue).empty())
        Reference.SetAttribute("PL_DEPTAFFILIATION_ID", VarToStr(FOldDeptAffiliationValue));
    if (!VarToStr(FOldExpenseTypeValue).empty())
        Reference.SetAttribute("EXPENSETYPE_ID", VarToStr(FOldExpenseTypeValue));
    Reference.SetAttribute("ZC_PARAMVALTYPE_ID", IntToStr(FParamValTypeID));

    // 3. Every row not marked deleted.
    TNDataSet* Lines = frEditor->cdsLines;
    TNDataStore* Store = frEditor->LinesDataStore;
    {
        TControlsDisabled Disabled(*Lines);
        TDataSetNotifyEvent CalcFields = std::exchange(Lines->OnCalcFields, TDataSetNotifyEvent());
        TScopeExit Reattach([&] { Lines->OnCalcFields = CalcFields; });
        TCursorKeeper Keeper(*Lines);

        struct TColumn {
            std::string Base;
            std::string Total;
            bool Shown;
        };
        std::vector<TColumn> Columns;
        for (int N = 1; N <= ParamValColumnCount; ++N) {
            const std::string Base = "PARAMVAL" + IntToStr(N);
            const TField* Total = Lines->FindField(Base + "_TOTAL");
            Columns.push_back({Base, Base + "_TOTAL", Total != nullptr && Total->Visible()});
        }
        const TField* ValAmount = Lines->FindField("VALAMOUNT");
        const TField* NpAmount = Lines->FindField("NPAMOUNT");
        std::vector<std::string_view> Names(Columns.size());
        std::vector<std::string_view> Values(Columns.size());
        std::vector<std::pair<std::string_view, std::string_view>> Written;
        for (size_t I = 0; I < Columns.size(); ++I)
            Names[I] = Columns[I].Total;

        for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
            if (frEditor->IsRowDeleted(Row))
                continue;
            const XmlElement Element = Reference.AppendElement("ZC_PARAMVAL");
            Store->GetXMLRow(Row, Element);
            Written.clear();
            std::string Val, Np;
            if (Lines->Active() && Lines->LocateByRowID(Store->GetRowID(Row))) {
                Val = StoredText(ValAmount);
                Np = StoredText(NpAmount);
                Written.emplace_back("VALAMOUNT", Val);
                Written.emplace_back("NPAMOUNT", Np);
            }
            // A shown column sends its current value. A column the fund no
            // longer captions was not shown to be edited: it keeps the value
            // stored (the element's base attribute, as loaded).
            Element.GetAttributeViews(Names, Values);
            std::vector<std::string> Totals(Columns.size());
            for (size_t I = 0; I < Columns.size(); ++I)
                if (Columns[I].Shown) {
                    Totals[I] = std::string(Values[I]);
                    Written.emplace_back(Columns[I].Base, Totals[I]);
                }
            Element.SetAttributes(Written);
        }
    }

    // 4. The calculation sheets held here.
    if (IsCustomCalcEnabled()) {
        const XmlElement CalcTables = Reference.AppendElement("CALCTABLES");
        SetCalcSheetLinks();
        const auto Append = [&](IParamValSheetHelper* Helper) {
            if (Helper != nullptr && Helper->HasLocalCalcBook())
                if (const XmlElement Sheet = Helper->GetCalcBook())
                    CalcTables.AppendChild(Sheet);
        };
        for (int N = 1; N <= ParamValNPColumn; ++N)
            Append(SSHelper[N].get());
        Append(SSHelperIBR.get());
        Append(SSHelperINP.get());
    }

    // 5. The totals rows.
    TotalsDataStore->GetXMLData(Reference.AppendElement("ZC_PARAMVAL_TOTALS_LINES"), "LINE");

    // 6.
    Servintf::ParseResult(Servintf::ExecXML(Root));
}
