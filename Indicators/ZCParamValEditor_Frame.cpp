/*
 * Sets up a grid for typing amounts per budget and investment project on top of the budget line
 * editor. The constructor declares the fields, the server parameters, the lookup and calculated
 * columns and the grid's layout; AfterConstruction then adds the number formats and the main
 * index, and Init turns on editing once the base has initialised. As records are calculated,
 * cdsLinesCalcFields follows ids through the reference stores to fill the descriptive columns.
 */
#include "Indicators/ZCParamValEditor_Frame.h"

#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"

namespace {

// The amounts' patterns before the workstation sets the indicator precision.
constexpr const char* AmountDisplayFormat = ",0.000000";
// Here # drops unneeded digits, so 1234.5 is edited without trailing zeros, while the display
// pattern pads it to six decimals and groups the thousands.
constexpr const char* AmountEditFormat = "#.######";

TField* AddCalcField(TDataSet* DataSet, const std::string& Name, TFieldType DataType, int Size,
                     const std::string& DisplayLabel = std::string()) {
    TField* Field = Dbutils::AddField(DataSet, Name, DataType, Size, DisplayLabel);
    // A calculated field stores nothing; its value comes from the dataset's OnCalcFields handler,
    // here cdsLinesCalcFields.
    Field->SetFieldKind(fkCalculated);
    return Field;
}

// A field the dataset lacks is passed over without an error, so a misspelt name shows only as an
// empty column. Empty text becomes null, which also fits the numeric fields OBJTYPE_ID and
// BUDGET_LEVEL.
void SetCalcText(TDataSet* DataSet, const char* FieldName, const std::string& Text) {
    if (TField* Field = DataSet->FindField(FieldName)) {
        if (Text.empty())
            Field->Clear();
        else
            Field->SetAsString(Text);
    }
}

} // namespace

namespace ZCParamValEditor_Frame {

// Empty text in gives empty text out, so lookups can be chained without a test after each link.
std::string StoreValue(TNDataStore* Store, const std::string& ResultField, const std::string& ID) {
    if (Store == nullptr || ID.empty())
        return std::string();
    return VarToStr(Store->LookupValues(ResultField, Variant(ID)));
}

} // namespace ZCParamValEditor_Frame

using ZCParamValEditor_Frame::StoreValue;

TfrZCParamValEditor::TfrZCParamValEditor(TComponent* AOwner) : TfrDeltaBudgetLineEdit(AOwner) {
    SetName("frEditor");
    // These ids are kept with the line but hidden; where the user needs to see one, a lookup field
    // below shows its caption instead.
    for (const char* Name : {"ZC_VER_ID", "ZC_FUND_ID", "ZC_PARAMVALTYPE_ID", "ZC_BUDGET_ID",
                             "PL_DEPTAFFILIATION_ID", "ZC_INVESTMENT_PROJECT_ID", "PERIOD"})
        AddLineField(Name, ftLargeint)->SetVisible(false);
    AddLineField("VALAMOUNT", ftFMTBcd, 16);
    AddLineField("NPAMOUNT", ftFMTBcd, 16, "Объем НП");
    AddLineField("BUDGET_ID", ftLargeint)->SetVisible(false);
    AddLineField("BUDGET_PARENT_ID", ftString, 255)->SetVisible(false);
    AddLineField(CalcErrorsField, ftString, 255, std::string(), true)->SetVisible(false);
    Dbutils::AddFieldDef(ServerDataDataStore, "VERSION", ftLargeint);

    LinesDataStore->SetKeyFields("ID");
    // The index adds PERIOD to the same field list that GetIndexFields gives the grid, so a change
    // to IndexFields affects both.
    LinesDataStore->IndexDefs().Add("KEY", std::string(IndexFields) + ";PERIOD");
    LinesDataStore->IndexDefs().Add("ID", "ID");
    ServerDataDataStore->SetProviderName("ZC_PARAMVAL");
    // The rows as loaded are found again by their record id.
    ServerDataDataStore->SetKeyFields("ID");
    // Each parameter enters the list as a name with an empty value, such as "PERIOD=".
    for (const char* Param : {"ESTIMATE_ID", "PARENT_ESTIMATE_ID", "ZC_VER_ID", "ZC_FUND_ID",
                              "ZC_PARAMVALTYPE_ID", "PL_DEPTAFFILIATION_ID", "PERIOD",
                              "EXPENSETYPE_ID"})
        ServerDataDataStore->Params().Add(std::string(Param) + "=");

    // A lookup field shows text from the reference dataset for the id in its key field. The
    // version, fund and Отрасль lookups are hidden, while those for the budget and the investment
    // project appear as grid columns.
    ZCRefBookUtils::AddLookupField(cdsLines, "ZCVer_LU", 100, "Версия", "ZC_VER_ID",
                                   PlanningDM().cdsZCVer, "CAPTION")
        ->SetVisible(false);
    ZCRefBookUtils::AddLookupField(cdsLines, "ZCFund_LU", 100, "Фонд", "ZC_FUND_ID",
                                   PlanningDM().cdsZCFund, "CAPTION")
        ->SetVisible(false);
    ZCRefBookUtils::AddLookupField(cdsLines, "ZCBudget_LU", 512, "Взаимодействующий бюджет",
                                   "ZC_BUDGET_ID", PlanningDM().cdsZCBudget, "BUDGET_NAME");
    AddCalcField(cdsLines, "CalcErrorField", ftString, 255)->SetVisible(false);
    // The names of the fields that cdsLinesCalcFields fills must match the strings it uses, as
    // SetCalcText ignores an unknown name.
    AddCalcField(cdsLines, "BudgLevelCaption_Calc", ftString, 100, "Уровень бюджета");
    AddCalcField(cdsLines, "TerritoryCode_Calc", ftString, 50, "Код территории");
    ZCRefBookUtils::AddLookupField(cdsLines, "PlDeptaffiliation_LU", 255, "Отрасль",
                                   "PL_DEPTAFFILIATION_ID", PlanningDM().cdsPlDeptAffiliation,
                                   "CAPTION")
        ->SetVisible(false);
    ZCRefBookUtils::AddLookupField(cdsLines, "ZCInvestmentProject_LU", 512, "Объект финансирования",
                                   "ZC_INVESTMENT_PROJECT_ID", PlanningDM().cdsZCInvestmentProject,
                                   "CAPTION");
    AddCalcField(cdsLines, "NpAmount_calc", ftFMTBcd, 7)->SetVisible(false);
    AddCalcField(cdsLines, "ValAmount_Calc", ftFMTBcd, 16)->SetVisible(false);
    AddCalcField(cdsLines, "ObjType_Calc", ftString, 100, "Группа/Категория");
    // These two hold the ids behind the captions in ObjType_Calc and BudgLevelCaption_Calc, so
    // code can use the number while the user sees the text.
    AddCalcField(cdsLines, "OBJTYPE_ID", ftLargeint, 0)->SetVisible(false);
    AddCalcField(cdsLines, "BUDGET_LEVEL", ftInteger, 0)->SetVisible(false);
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };

    struct TColumn {
        const char* Field;
        int Width;
    };
    Grid->SetFooterRowCount(1);
    // Columns are added in the order of this list. A width of 0 leaves the column's width as it
    // is, which applies to TerritoryCode_Calc.
    for (const TColumn& C : {TColumn{"ZCBudget_LU", 219}, TColumn{"TerritoryCode_Calc", 0},
                             TColumn{"BudgLevelCaption_Calc", 200},
                             TColumn{"ZCInvestmentProject_LU", 200}, TColumn{"ObjType_Calc", 200},
                             TColumn{"VALAMOUNT", 153}, TColumn{"NPAMOUNT", 85}}) {
        TColumnEh* Column = Dbutils::AddColumn(Grid, C.Field);
        if (C.Width > 0)
            Column->SetWidth(C.Width);
    }
    // Needs at least one column, so it has to follow the loop. The footer shows the number of rows
    // after the text "Строк: ".
    TColumnFooterEh* Rows = Grid->Columns()[0]->Footer();
    Rows->SetValueType(fvtCount);
    Rows->SetValue("Строк: ");
    Grid->SetAlternateSelection(true);
    ShowAssEditor->SetVisible(false);
    ShowLimEditor->SetVisible(false);
    N1->SetVisible(false);
}

void TfrZCParamValEditor::AfterConstruction() {
    TfrDeltaBudgetLineEdit::AfterConstruction();
    // The cast gives null both for a missing field and for one that is not numeric, and such a
    // field is skipped.
    for (const char* Name : {"VALAMOUNT", "NPAMOUNT"})
        if (auto* Field = dynamic_cast<TNumericField*>(cdsLines->FindField(Name))) {
            Field->SetDisplayFormat(AmountDisplayFormat);
            Field->SetEditFormat(AmountEditFormat);
        }
    Grid->SetMainIndex(GetIndexFields());
}

std::string TfrZCParamValEditor::GetIndexFields() {
    return IndexFields;
}

void TfrZCParamValEditor::Init(TStdCustomForm* AForm, IClientObject* AObj,
                               const std::string& AParams) {
    {
        TDBGridColumnsEh& Columns = Grid->Columns();
        Columns.BeginUpdate();
        // The destructor calls EndUpdate when the block is left, even if the base Init throws, so
        // the columns cannot stay locked. End is declared after Columns because it refers to it.
        struct TEnd {
            TDBGridColumnsEh& Columns;
            ~TEnd() { Columns.EndUpdate(); }
        } End{Columns};
        TfrDeltaBudgetLineEdit::Init(AForm, AObj, AParams);
    }
    // Placed after the base Init, these settings override whatever it chose for them. dgEditing is
    // added to the current options, so the others remain.
    SetDeltaEditMode(true);
    // The values are typed in the grid's cells.
    SetReadOnly(false);
    Grid->SetOptions(Grid->Options() + dgEditing);
}

int TfrZCParamValEditor::GetVisibleColCount() const {
    int Count = 0;
    for (const auto& Column : Grid->Columns())
        Count += Column->Visible() ? 1 : 0;
    return Count;
}

// Runs for each record being calculated and sets every field it covers, clearing those whose chain
// breaks, so no text from another record remains. An empty ZC_BUDGET_ID, for example, clears the
// level, its caption and the territory code, while the project's columns are still worked out.
void TfrZCParamValEditor::cdsLinesCalcFields(TDataSet* DataSet) {
    TPlanningDM& Planning = PlanningDM();
    TExpenseDM& Expense = ExpenseDM();
    const std::string Budget = DataSet->FieldByName("ZC_BUDGET_ID")->AsString();
    const std::string Level = StoreValue(Planning.ndsZCBudget, "BUDGLEVEL_ID", Budget);
    SetCalcText(DataSet, "BUDGET_LEVEL", Level);
    SetCalcText(DataSet, "BudgLevelCaption_Calc", StoreValue(Expense.ndsBudgLevel_, "CAPTION", Level));
    // Two kinds of budget id meet here: ZC_BUDGET_ID finds the row in ndsZCBudget, and that row's
    // BUDGET_ID finds the one in ndsBudget_, which names the territory. Swapping them would look
    // up an unrelated row.
    const std::string HostBudget = StoreValue(Planning.ndsZCBudget, "BUDGET_ID", Budget);
    const std::string Territory = StoreValue(Expense.ndsBudget_, "TERRITORY_ID", HostBudget);
    SetCalcText(DataSet, "TerritoryCode_Calc", StoreValue(ClientDM().ndsTerritory_, "CODE", Territory));
    const std::string Project = DataSet->FieldByName("ZC_INVESTMENT_PROJECT_ID")->AsString();
    // A project whose OBJTYPE_ID is 3 puts 3 in OBJTYPE_ID and the caption of type 3 in
    // ObjType_Calc.
    const std::string ObjType = StoreValue(Planning.ndsZCInvestmentProject, "OBJTYPE_ID", Project);
    SetCalcText(DataSet, "ObjType_Calc", StoreValue(Planning.ndsPlObjType, "CAPTION", ObjType));
    SetCalcText(DataSet, "OBJTYPE_ID", ObjType);
}
