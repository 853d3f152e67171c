/*
 * Edits one interacting budget, which is in essence a reference to a host budget. Init narrows the
 * budget picker to the kind and year of the user's own budget. Showing the form or choosing
 * another budget runs ShowBudgetAttributes, which reads the parent and territory from the expense
 * module's budget store. Those values are for display only: their edits are bound to no document
 * field, so they are not saved through the document's fields.
 */
#include "References/ZCBudgetDocument_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Sys_dm.h"

namespace {

// Element Index of a lookup of several fields; null when nothing was found.
Variant LookedUp(const Variant& Values, int Index) {
    return VarIsArray(Values) ? Values.GetElement(Index) : Variant::MakeNull();
}

} // namespace

TfrmZCBudgetDocument::TfrmZCBudgetDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCBudgetDocument");
    SetCaption("Взаимодействующий бюджет");
    Constraints()->SetMinWidth(452);
    Constraints()->SetMinHeight(295);
    SetBounds(Left(), Top(), 452, 295);
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_BUDGET_ID = AddDocField(ftLargeint, "BUDGET_ID", 0, true, "Бюджет");

    // The budget's own attributes are shown, never edited.
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtParentBudget, .Name = "edtParentBudget", .At = {8, 24, 436},
         .Label = lblParentBudget, .LabelCaption = "Вышестоящий бюджет:", .Picker = {"BUDGET"},
         .ReadOnly = true},
        {.Control = cmbBudget, .Name = "cmbBudget", .Field = "BUDGET_ID", .At = {8, 72, 436},
         .Label = lblBudget, .Picker = {"BUDGET"},
         .OnClick = [this](TObject* Sender) { cmbBudgetClick(Sender); }},
        {.Control = edtTerritory, .Name = "edtTerritory", .At = {8, 120, 436},
         .Label = lblTerritory, .LabelCaption = "Территория:", .Picker = {"TERRITORY"},
         .ReadOnly = true},
        {.Control = edtTerritoryCode, .Name = "edtTerritoryCode", .At = {8, 168, 436},
         .Label = lblTerritoryCode, .LabelCaption = "Код территории:",
         .Picker = {"TERRITORY", "ID", "CODE"}, .ReadOnly = true},
    });
}

void TfrmZCBudgetDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    Referenceedit::SetObjOfEdits(this, AObj);
    SetBudgetRefParams();
}

void TfrmZCBudgetDocument::SetBudgetRefParams() {
    // Finds the user's own budget by its identifier. If it is not found, LookedUp gives null for
    // both values and the parameters are sent with empty values.
    const Variant Own =
        ExpenseDM().ndsBudget_->LookupValues("BUDGKIND;FINYEAR", Variant(IntToStr(SysDM().BudgetID())));
    TStringList Params;
    Params.Add("BUDGKIND=" + VarToStr(LookedUp(Own, 0)));
    Params.Add("FINYEAR=" + VarToStr(LookedUp(Own, 1)));
    // For a budget of kind 2 and year 2024 the text is BUDGKIND=2,FINYEAR=2024.
    cmbBudget->SetReferenceParams(Params.CommaText());
}

void TfrmZCBudgetDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новый бюджет");
}

void TfrmZCBudgetDocument::XMLToForm(const XmlElement& Element) {
    // The base has to load the document first, because the caption below depends on whether the
    // budget picker has a value.
    TStdSimpleDocDBForm::XMLToForm(Element);
    if (cmbBudget->IsEmpty())
        SetCaption("Новый бюджет");
    else
        SetCaption("Редактирование бюджета \"" + cmbBudget->Text() + "\"");
}

void TfrmZCBudgetDocument::ShowBudgetAttributes() {
    const std::string Budget = cmbBudget->ValueText();
    // With no budget chosen the lookup is skipped and Found stays null, so the three edits are
    // emptied instead of keeping the attributes of an earlier choice. Otherwise element 0 is the
    // parent and element 1 the territory.
    const Variant Found = Budget.empty()
                              ? Variant::MakeNull()
                              : ExpenseDM().ndsBudget_->LookupValues("PARENT_ID;TERRITORY_ID", Variant(Budget));
    edtParentBudget->SetValue(LookedUp(Found, 0));
    edtTerritory->SetValue(LookedUp(Found, 1));
    // Takes the same territory identifier as the edit above; this picker was set up to display the
    // CODE field, so it shows the code instead of the name.
    edtTerritoryCode->SetValue(LookedUp(Found, 1));
}

void TfrmZCBudgetDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    ShowBudgetAttributes();
    // A stored record without an identifier of its own can only be looked at.
    if (!GetIsNew() && cds_Doc->Active() && !cds_Doc->IsEmpty() && cds_Doc_ID->AsLargeInt() == 0)
        SetCurMode(cmView);
}

void TfrmZCBudgetDocument::cmbBudgetClick(TObject*) {
    // A different budget has a different parent and territory, so the read-only edits are filled
    // again.
    ShowBudgetAttributes();
}

void TfrmZCBudgetDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Done after the base has written the element, so that a new record goes out with an empty
    // identifier whatever the base put there.
    if (GetIsNew())
        Element.SetAttribute("ID", "");
}
