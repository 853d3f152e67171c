// The lines grid: the calculated sum columns of the pool, the decimals of
// each amount column (a system parameter per fund and field) and the titles
// of the two budget-correction columns.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Serves both as the decimals of a newly created calculated field and as the default handed to
// GetIntSysParam.
constexpr int DefaultDecimals = 4;

} // namespace

namespace ZCFFPGrant_Form {

// Goes by data type, not by name: each float, currency or BCD field counts, while integer and text
// fields keep their format.
bool IsAmountField(const TField* Field) {
    switch (Field->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// Fund and field are joined without a separator: fund "12" and field "REST" give
// "ZCFFGRANT_12REST". The stored parameters are found by this exact spelling.
std::string PrecisionKey(const std::string& FundID, const std::string& FieldName) {
    return "ZCFFGRANT_" + FundID + FieldName;
}

} // namespace ZCFFPGrant_Form

// Can be repeated for the same name: an existing field or column is reused and only its settings
// are written again. The precision follows the fund now in the edit; ApplyColumnPrecisions sets it
// anew after a load.
TFMTBCDField* TfrmZCFFPGrantList::AddCalcColumn(const std::string& FieldName,
                                                const std::string& Caption) {
    TNDataSet* Lines = frEditor->cdsLines;
    auto* Field = dynamic_cast<TFMTBCDField*>(Lines->FindField(FieldName));
    if (Field == nullptr) {
        // Read before Close, so that lines which were closed to begin with are not opened here.
        const bool WasActive = Lines->Active();
        Lines->Close();
        Field = dynamic_cast<TFMTBCDField*>(
            Dbutils::AddField(Lines, FieldName, ftFMTBcd, DefaultDecimals, Caption));
        if (WasActive)
            Lines->Open();
    }
    Field->SetFieldKind(fkCalculated);
    PlanningUtils::SetFieldPrecision(
        Field,
        PlanningUtils::GetIntSysParam(
            ZCFFPGrant_Form::PrecisionKey(edtZCFund->ValueText(), FieldName), DefaultDecimals));
    TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(FieldName);
    if (Column == nullptr)
        Column = Dbutils::AddColumn(frEditor->Grid, FieldName);
    Column->Title()->SetCaption(Caption);
    Column->Footer()->SetValueType(fvtSum);
    return Field;
}

// Closes the lines once for the whole pass instead of once per field. RefreshData calls this after
// LoadLines, with the fund edit already naming the loaded fund.
void TfrmZCFFPGrantList::ApplyColumnPrecisions() {
    TNDataSet* Lines = frEditor->cdsLines;
    const bool WasActive = Lines->Active();
    Lines->Close();
    const std::string Fund = edtZCFund->ValueText();
    for (TField* Field : Lines->Fields())
        if (ZCFFPGrant_Form::IsAmountField(Field))
            PlanningUtils::SetFieldPrecision(
                Field,
                PlanningUtils::GetIntSysParam(
                    ZCFFPGrant_Form::PrecisionKey(Fund, Field->FieldName()), DefaultDecimals));
    if (WasActive)
        Lines->Open();
}

// The active budget-correction column is told from the other by its bold title.
void TfrmZCFFPGrantList::ShowActiveColumn() {
    for (const char* Name : {"BUDGCORRECT2_TOTAL", "BUDGCORRECT3_TOTAL"}) {
        TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Name);
        if (Column == nullptr)
            continue;
        Column->Title()->SetColor(clBtnFace);
        TFont* Font = Column->Title()->Font();
        // Adds or removes only the bold style and keeps the others. With FActiveField empty, as
        // RefreshData leaves it, neither title is bold.
        Font->SetStyle(FActiveField == Name ? Font->Style() + fsBold : Font->Style() - fsBold);
    }
}
