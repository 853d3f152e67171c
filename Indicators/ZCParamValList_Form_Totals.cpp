// The totals row of the accepted filter as the server computes it, the
// footers that show it, the custom values through which a calculation sheet
// reads and writes it, and the decimals of each decimal column.

#include "Indicators/ZCParamValList_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "Transfers/ZCFFGrant_InputPrecision_Form.h"
#include "Transfers/ZCFFPGrant_Form.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/vcl/KeyState.h"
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

// ---- Footers ----

namespace {

// Float, currency, BCD and FMT BCD fields take their decimals per column,
// as the grant workstation's amount columns do.
bool IsDecimalField(const TField* Field) {
    return ZCFFPGrant_Form::IsAmountField(Field);
}

// The fields of the totals row a calculation sheet may read and write.
bool IsTotalsValueName(const std::string& FieldName) {
    return FieldName.starts_with("PARAMVAL") || FieldName == "VALAMOUNT" || FieldName == "NPAMOUNT";
}

} // namespace

std::string TfrmZCParamValList::GetBaseFieldName(const std::string& Name) {
    std::string Base = Name;
    if (const size_t At = Base.find("_TOTAL"); At != std::string::npos)
        Base.erase(At);
    if (const size_t At = Base.find("_DELTA"); At != std::string::npos)
        Base.erase(At);
    return Base;
}

// The total is read as the number the field holds, not through its text, so
// a fraction is right whatever the user's decimal separator.
void TfrmZCParamValList::frEditorGridGetFooterParams(TObject*, int, int, TColumnEh* Column, TFont*, TColor&,
                                                     TAlignment&, TGridDrawState, std::string& Text) {
    if (Column == nullptr || !cdsTotals->Active())
        return;
    const TField* Total = cdsTotals->FindField(GetBaseFieldName(Column->FieldName()));
    if (Total == nullptr)
        return;
    const bool Numeric = dynamic_cast<const TNumericField*>(Total) != nullptr;
    const TBcd Number = !Numeric || Total->IsNull() ? TBcd() : Total->AsBCD();
    if (Numeric) {
        const auto* Own = dynamic_cast<const TNumericField*>(Column->Field());
        const std::string Pattern = Own != nullptr ? Own->DisplayFormat() : std::string();
        Text = Pattern.empty() ? FloatToStr(BcdToDouble(Number)) : FormatBcd(Pattern, Number);
        if (!Trim(Text).empty())
            return;
    }
    const int Decimals = GetMaxAccuracy();
    std::string Plain = FormatBcd(Decimals > 0 ? "0." + std::string(static_cast<size_t>(Decimals), '0') : "0",
                                  Number, Ssutils::FormatSettingsWithPoint());
    if (Plain.size() < 12)
        Plain.insert(0, 12 - Plain.size(), ' ');
    Text = Plain;
}

// ---- Custom values of the calculation sheets ----

std::string TfrmZCParamValList::GetCustomValues(int, const std::string& FieldName) {
    if (!IsTotalsValueName(FieldName))
        return std::string();
    const TField* Total = cdsTotals->FindField(GetBaseFieldName(FieldName));
    return Total != nullptr && cdsTotals->Active() ? Total->AsString() : std::string();
}

void TfrmZCParamValList::SetCustomValues(const std::string& FieldName, const std::string& Value) {
    if (!IsTotalsValueName(FieldName))
        return;
    TField* Total = cdsTotals->FindField(GetBaseFieldName(FieldName));
    if (Total == nullptr || !cdsTotals->Active() || cdsTotals->IsEmpty())
        return;
    cdsTotals->Edit();
    Total->SetAsString(Value);
    if (cdsTotals->Editing())
        cdsTotals->Post();
}

// ---- Decimals of the columns ----

std::string TfrmZCParamValList::GetPrecisionParamName(const std::string& FieldName) const {
    return "ZC_PARAMAVAL_" + IntToStr(FParamValTypeID) + "_" + edtZCFund->ValueText() + "_" + FieldName;
}

void TfrmZCParamValList::ApplyColumnPrecisions() {
    TNDataSet* Lines = frEditor->cdsLines;
    const bool WasActive = Lines->Active();
    Lines->Close();
    const int Default = GetMaxAccuracy();
    for (TField* Field : Lines->Fields())
        if (IsDecimalField(Field))
            PlanningUtils::SetFieldPrecision(
                Field, PlanningUtils::GetIntSysParam(GetPrecisionParamName(Field->FieldName()), Default));
    if (WasActive)
        Lines->Open();
}

// Only the button of this click counts: the state of the right button now,
// not a press left over from an earlier click.
void TfrmZCParamValList::frEditorGridTitleClick(TColumnEh* Column) {
    if (Column == nullptr || (GetKeyState(VK_RBUTTON) & 0x8000) == 0)
        return;
    TField* Field = Column->Field();
    if (Field == nullptr || !IsDecimalField(Field))
        return;
    const int Max = GetMaxAccuracy();
    int32_t N = ZCFFPGrant_Form::FieldScale(Field);
    if (!ZCFFGrant_InputPrecision_Form::InputPrecision(N, Column->Title()->Caption(), Max))
        return;
    PlanningUtils::SaveIntSysParam(GetPrecisionParamName(Field->FieldName()), N);
    PlanningUtils::SetFieldPrecision(Field, N);
}
