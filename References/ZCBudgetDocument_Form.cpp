#include "References/ZCBudgetDocument_Form.h"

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

    edtParentBudget = NewShownEdit("edtParentBudget", "Вышестоящий бюджет:", lblParentBudget, 8);
    edtParentBudget->SetRefParams(nullptr, "BUDGET", "ID", "CAPTION");

    lblBudget = NewControl<TTzFieldLabel>(this);
    lblBudget->SetName("lblBudget");
    lblBudget->SetParent(this);
    lblBudget->SetBounds(8, 56, 200, 13);
    lblBudget->SetDataSource(ds_Doc);
    lblBudget->SetDataField("BUDGET_ID");
    cmbBudget = NewControl<TDBReferenceEdit>(this);
    cmbBudget->SetName("cmbBudget");
    cmbBudget->SetParent(this);
    cmbBudget->SetBounds(8, 72, 436, 21);
    cmbBudget->SetRefParams(nullptr, "BUDGET", "ID", "CAPTION");
    cmbBudget->SetDataSource(ds_Doc);
    cmbBudget->SetDataField("BUDGET_ID");
    cmbBudget->OnClick = [this](TObject* Sender) { cmbBudgetClick(Sender); };
    lblBudget->SetFocusControl(cmbBudget);

    edtTerritory = NewShownEdit("edtTerritory", "Территория:", lblTerritory, 104);
    edtTerritory->SetRefParams(nullptr, "TERRITORY", "ID", "CAPTION");
    edtTerritoryCode = NewShownEdit("edtTerritoryCode", "Код территории:", lblTerritoryCode, 152);
    edtTerritoryCode->SetRefParams(nullptr, "TERRITORY", "ID", "CODE");
}

TReferenceEdit* TfrmZCBudgetDocument::NewShownEdit(const std::string& Name,
                                                   const std::string& LabelCaption,
                                                   TLabel*& Label, int Top) {
    Label = NewControl<TLabel>(this);
    Label->SetName("lbl" + Name.substr(3));
    Label->SetParent(this);
    Label->SetCaption(LabelCaption);
    Label->SetBounds(8, Top, 200, 13);
    auto* Edit = NewControl<TReferenceEdit>(this);
    Edit->SetName(Name);
    Edit->SetParent(this);
    Edit->SetBounds(8, Top + 16, 436, 21);
    Edit->SetReadOnly(true);
    Edit->SetColor(clBtnFace);
    return Edit;
}

void TfrmZCBudgetDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    for (TCustomReferenceEdit* Edit : {static_cast<TCustomReferenceEdit*>(edtParentBudget),
                                       static_cast<TCustomReferenceEdit*>(cmbBudget),
                                       static_cast<TCustomReferenceEdit*>(edtTerritory),
                                       static_cast<TCustomReferenceEdit*>(edtTerritoryCode)})
        Edit->SetObj(AObj);
    SetBudgetRefParams();
}

void TfrmZCBudgetDocument::SetBudgetRefParams() {
    const Variant Own =
        ExpenseDM().ndsBudget_->LookupValues("BUDGKIND;FINYEAR", Variant(IntToStr(SysDM().BudgetID())));
    TStringList Params;
    Params.Add("BUDGKIND=" + VarToStr(LookedUp(Own, 0)));
    Params.Add("FINYEAR=" + VarToStr(LookedUp(Own, 1)));
    cmbBudget->SetReferenceParams(Params.CommaText());
}

void TfrmZCBudgetDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новый бюджет");
}

void TfrmZCBudgetDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    if (cmbBudget->IsEmpty())
        SetCaption("Новый бюджет");
    else
        SetCaption("Редактирование бюджета \"" + cmbBudget->Text() + "\"");
}

void TfrmZCBudgetDocument::ShowBudgetAttributes() {
    const std::string Budget = cmbBudget->ValueText();
    const Variant Found = Budget.empty()
                              ? Variant::MakeNull()
                              : ExpenseDM().ndsBudget_->LookupValues("PARENT_ID;TERRITORY_ID", Variant(Budget));
    edtParentBudget->SetValue(LookedUp(Found, 0));
    edtTerritory->SetValue(LookedUp(Found, 1));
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
    ShowBudgetAttributes();
}

void TfrmZCBudgetDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    if (GetIsNew())
        Element.SetAttribute("ID", "");
}
