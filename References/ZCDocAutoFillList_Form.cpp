/*
 * Shows the auto-fill settings of the current budget in a store the form creates for itself. The
 * constructor defines the fixed fields, the key on the fund and two lookups that turn fund and
 * budget identifiers into names. FormCreate then adds the fields of two classification profiles,
 * marks their labels with the profile they belong to and only afterwards makes the grid columns.
 * SetParamsDataStore puts the current budget into the parameters of the load.
 */
#include "References/ZCDocAutoFillList_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"

TfrmZCDocAutoFillList::TfrmZCDocAutoFillList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCDocAutoFillList");
    SetCaption("Справочник настроек автозаполнения документов");

    ndsZCDocAutoFill = NewComponent<TNDataStore>(this);
    ndsZCDocAutoFill->SetName("ndsZCDocAutoFill");
    ndsZCDocAutoFill->SetProviderName("ZC_DOCAUTOFILL");
    ndsZCDocAutoFill->SetPacketSize(100);
    ndsZCDocAutoFill->AddFieldDef("ID", ftLargeint);
    ndsZCDocAutoFill->AddFieldDef("VERSION", ftLargeint);
    ndsZCDocAutoFill->AddFieldDef("ZC_BUDGET_ID", ftLargeint);
    ndsZCDocAutoFill->AddFieldDef("BUDGET_ID", ftLargeint);
    ndsZCDocAutoFill->AddFieldDef("ZC_FUND_ID", ftLargeint);
    ndsZCDocAutoFill->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    ndsZCDocAutoFill->SetIndexFields("ID");
    // The fund is the key, so a second setting for the same fund collides and ends in
    // ndsZCDocAutoFillIndexViolation; ID only orders the rows.
    ndsZCDocAutoFill->SetKeyFields("ZC_FUND_ID");
    ndsZCDocAutoFill->IndexDefs().Add("ID", "ID", false, true);
    ndsZCDocAutoFill->IndexDefs().Add("ZC_FUND_ID", "ZC_FUND_ID", true);
    // Declared without a value here; SetParamsDataStore fills it in.
    ndsZCDocAutoFill->Params().Add("BUDGET_ID=");
    ndsZCDocAutoFill->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        ndsZCDocAutoFillIndexViolation(Sender, IndexDef);
    };
    // The list reads its own store with the list request of the reference.
    ndsZCDocAutoFill->OnRefetch = [](TNDataStore* Store) { Stdlistform::LoadDataStore(Store); };
    SetDataStore(ndsZCDocAutoFill);

    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ZC_BUDGET_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "BUDGET_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ZC_FUND_ID")->SetVisible(false);
    ZCRefBookUtils::AddLookupField(cds, "ZC_Fund_LU", 255, "Фонд", "ZC_FUND_ID",
                                   PlanningDM().cdsZCFund, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "ZCBudget_LU", 512, "Взаимодействующий бюджет",
                                   "ZC_BUDGET_ID", PlanningDM().cdsZCBudget, "BUDGET_NAME");
    Dbutils::AddColumn(Grid, "ZC_Fund_LU")->SetWidth(200);
    Dbutils::AddColumn(Grid, "ZCBudget_LU")->SetWidth(200);

    NewCopyAction->SetVisible(true);
}

void TfrmZCDocAutoFillList::FormCreate(TObject* Sender) {
    for (const char* Profile : {"EXPENSE_LINE_WO_RECIPIENT", "INCOME_LINE"}) {
        Budget_dm::ApplyProfileToDataStoreFields(ndsZCDocAutoFill, Profile);
        Budget_dm::ApplyProfileToDataSet(cds, Profile);
    }
    CorrectProfileFieldLabels("EXPENSE_LINE_WO_RECIPIENT", "Расх.");
    CorrectProfileFieldLabels("INCOME_LINE", "Дохд.");
    // Columns after the labels: a column's title follows its field's label.
    for (const char* Profile : {"EXPENSE_LINE_WO_RECIPIENT", "INCOME_LINE"})
        Budget_dm::ApplyProfileToGrid(Grid, Profile);
    // The lookup gives null instead of raising when the profiles bring no such column, hence the
    // test.
    if (TColumnEh* Territory = Grid->ColumnByNameWithoutException("TERRITORY_ID_LU"))
        Territory->SetVisible(false);
    TStdListForm::FormCreate(Sender);
}

void TfrmZCDocAutoFillList::CorrectProfileFieldLabels(const std::string& Profile,
                                                      const std::string& FieldLabelPrefix) {
    TStringList Names;
    Names.SetDelimiter(';');
    // Strict, so that only semicolons part the names and a blank does not.
    Names.SetStrictDelimiter(true);
    Names.SetDelimitedText(Budget_dm::GetProfileFields("#" + Profile));
    // Call this once per profile: the prefix goes before whatever label is there. A label "X"
    // becomes "(Расх.)X", and a field that belongs to both profiles ends as "(Дохд.)(Расх.)X".
    for (int I = 0; I < Names.Count(); ++I)
        if (TField* Field = cds->FindField(Names[I]))
            Field->SetDisplayLabel("(" + FieldLabelPrefix + ")" + Field->DisplayLabel());
}

void TfrmZCDocAutoFillList::SetParamsDataStore() {
    TStdListForm::SetParamsDataStore();
    // Read afresh at each call, so a change of the current budget takes effect the next time the
    // parameters are set.
    ndsZCDocAutoFill->Params().SetValues("BUDGET_ID", IntToStr(SysDM().BudgetID()));
}

void TfrmZCDocAutoFillList::ndsZCDocAutoFillIndexViolation(TNDataStore*, TNIndexDef*) {
    throw Exception("Запись с указанным фондом и взаимодействующим бюджетом уже существует");
}
