// The indicator columns of the fund and the type, the frozen columns and
// the column menu of the calculate button.

#include "Indicators/ZCParamValList_Form.h"

#include "Planning/ZC_Utils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"

#include <initializer_list>

namespace {

std::string ParamValField(int N, const char* Suffix = "") {
    return "PARAMVAL" + IntToStr(N) + Suffix;
}

// The fund of an edit as the caption lists take it; Empty when it holds none.
int64_t FundOf(const TReferenceEdit* Edit, int64_t Empty) {
    return Edit->IsEmpty() ? Empty : StrToInt64Def(Edit->ValueText(), Empty);
}

} // namespace

void TfrmZCParamValList::SetupParamValColumns() {
    TNDataSet* Lines = frEditor->cdsLines;
    TNDBGrid* Grid = frEditor->Grid;
    // 1, 2. Nothing frozen, every indicator field hidden.
    Grid->SetFrozenCols(0);
    std::string Bases, Totals;
    for (int N = 1; N <= ParamValColumnCount; ++N) {
        Bases += ParamValField(N) + ";" + ParamValField(N, "_DELTA") + ";";
        Totals += ParamValField(N, "_TOTAL") + ";";
    }
    // 3. The captions as the funds reference book holds them now.
    PlanningDM().ndsZCFund->SoftRefresh();

    // 4, 5. The captioned columns of the fund and the type are shown.
    const int64_t Fund = FundOf(edtZCFund, -1);
    std::string Shown;
    for (int N = 1; N <= ParamValColumnCount; ++N) {
        const std::string Caption = ZC_Utils::GetFundLineCaption(N, FParamValTypeID, Fund);
        if (Caption.empty())
            continue;
        Lines->FieldByName(ParamValField(N, "_TOTAL"))->SetDisplayLabel(Caption);
        Shown += ParamValField(N, "_TOTAL") + ";";
    }
    const int Decimals = GetMaxAccuracy();
    ZC_Utils::SetupFundLineColumns(Bases, Totals, Shown, Lines, Grid,
                                   ZC_Utils::MakeDisplayFormat(Decimals, true),
                                   ZC_Utils::MakeEditFormat(Decimals), false, true);

    // 6. The fixed columns lead, in their order.
    const bool Investment = FParamValTypeID == 5;
    for (const char* Name : {"ZCInvestmentProject_LU", "ObjType_Calc"})
        if (TColumnEh* Column = Grid->ColumnByNameWithoutException(Name)) {
            Column->SetVisible(Investment);
            if (TField* Field = Column->Field())
                Field->SetVisible(Investment);
        }
    int Position = 0;
    const auto Place = [&](const char* Name) {
        if (TColumnEh* Column = Grid->ColumnByNameWithoutException(Name))
            Column->SetIndex(Position++);
    };
    Place("ZCBudget_LU");
    if (Investment) {
        Place("ZCInvestmentProject_LU");
        Place("ObjType_Calc");
    }
    Place("TerritoryCode_Calc");
    Place("BudgLevelCaption_Calc");
    Place("VALAMOUNT");
    if (FParamValTypeID == 2)
        Place("NPAMOUNT");

    // 7.
    SetFrozenColumns();

    // 8. Sums under the indicator columns: all of types 1, 4 and 5, the tax
    // potential's columns 11..70 of type 2, none of type 3.
    TDBGridColumnsEh& Columns = Grid->Columns();
    Columns.BeginUpdate();
    TScopeExit End([&] { Columns.EndUpdate(); });
    for (int N = 1; N <= ParamValColumnCount; ++N) {
        TColumnEh* Column = Grid->ColumnByNameWithoutException(ParamValField(N, "_TOTAL"));
        if (Column == nullptr)
            continue;
        const bool Sum = FParamValTypeID == 1 || FParamValTypeID == 4 || FParamValTypeID == 5 ||
                         (FParamValTypeID == 2 && N >= 11);
        Column->Footer()->SetValueType(Sum ? fvtSum : fvtNon);
    }
}

void TfrmZCParamValList::SetFrozenColumns() {
    TNDBGrid* Grid = frEditor->Grid;
    const int Visible = frEditor->GetVisibleColCount();
    int N = Visible > 1 && Grid->AlternateSelection() ? 1 : 0;
    if (Visible > FFixedColCount)
        for (const char* Name : {"ZCBudget_LU", "ZCInvestmentProject_LU", "TerritoryCode_Calc",
                                 "BudgLevelCaption_Calc", "VALAMOUNT", "NPAMOUNT"}) {
            if (std::string_view(Name) == "NPAMOUNT" && FParamValTypeID != 2)
                continue;
            if (TColumnEh* Column = Grid->ColumnByNameWithoutException(Name); Column && Column->Visible())
                ++N;
        }
    if (Visible <= N)
        return;
    try {
        Grid->SetFrozenCols(N);
    } catch (const EInvalidOperation&) {
        // A grid too narrow for the frozen columns keeps the first one still.
        Grid->SetFrozenCols(1);
    }
}

void TfrmZCParamValList::BuildXLEditMenu(TPopupMenu* Menu) {
    Menu->Items()->Clear();
    if (edtZCFund->IsEmpty() || edtZCVer->IsEmpty() || edtPeriod->ItemIndex() < 0)
        return;
    const auto AddItem = [&](int Tag, const std::string& Caption, const std::string& Index) {
        auto* Item = NewComponent<TMenuItem>(this);
        Item->SetTag(Tag);
        Item->SetCaption(Caption);
        Menu->Items()->Add(Item);
        BuildTemplateSubMenu(Item, Index);
    };
    const int64_t Fund = FundOf(edtZCFund, 0);
    for (int N = 1; N <= ParamValColumnCount; ++N) {
        const std::string Caption = ZC_Utils::GetFundLineCaption(N, FParamValTypeID, Fund);
        if (!Caption.empty())
            AddItem(N, "Рассчитать \"" + Caption + "\"", IntToStr(N));
    }
    if (FParamValTypeID == 2)
        AddItem(ParamValNPColumn, "Рассчитать Объем НП", IntToStr(ParamValNPColumn));
    if (FParamValTypeID == 1)
        AddItem(0, "Рассчитать ИБР", "IBR");
    else if (FParamValTypeID == 2)
        AddItem(0, "Рассчитать ИНП", "INP");
}

void TfrmZCParamValList::actXLEditExecute(TObject*) {
    ToolButton13->CheckMenuDropdown();
}
