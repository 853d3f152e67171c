/*
 * Edits one value given for a budget, an organisation or a territory. Init picks one of three
 * value pages from the opening parameters and keeps it in FValuePage, which checking and saving
 * consult, so it must run before either. XMLToForm fills the controls that are not bound to a
 * field, FormShow brings their enabled states in line with the choices, and FormToXML writes the
 * target of the chosen page and zeroes the others. Numbers pass through bound fields, while text
 * values are copied by hand.
 */
#include "Indicators/ZCSrcParamValDocumentLine_Form.h"

#include "Indicators/ZCSrcParamValDocument_Form.h"
#include "Planning/PlanningUtils_Precision.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Nerror.h"

#include <initializer_list>

namespace {

// A reference edit shows the identifiers of the text; nothing for none.
void ShowIDs(TCustomReferenceEdit* Edit, const std::string& IDs) {
    if (Trim(IDs).empty())
        Edit->Clear();
    else
        Edit->SetValue(Variant(Trim(IDs)));
}

// The identifier a reference edit holds as decimal text; "0" for none or no number.
std::string WholeNumber(const TCustomReferenceEdit* Edit) {
    // "12" gives "12", and both an empty edit and a list such as "12,15" give "0", because a list
    // is not one number. It therefore suits single-choice pickers only.
    return IntToStr(StrToInt64Def(Trim(Edit->ValueText()), 0));
}

} // namespace

// ---- Objects ----

void TZCSrcParamValLineDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCSrcParamValDocumentLine>()->Init("ZC_SRCPARAMVAL_LINE", ClientObject(), Params());
}

// ---- The form ----

TfrmZCSrcParamValDocumentLine::TfrmZCSrcParamValDocumentLine(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCSrcParamValDocumentLine");
    SetCaption("Показатель исходных данных");
    SetBounds(Left(), Top(), 470, 220);
    // The budget field is text because it can carry a list of identifiers; ORG_ID and TERRITORY_ID
    // carry one number each.
    cds_Doc_ZC_BUDGET_ID = AddDocField(ftString, "ZC_BUDGET_ID", 4096);
    cds_Doc_PARAM_VALUE = AddDocField(ftFMTBcd, "PARAM_VALUE", 6, false, "Значение");
    cds_Doc_ORG_ID = AddDocField(ftLargeint, "ORG_ID", 0, false, "Получатель");
    cds_Doc_TERRITORY_ID = AddDocField(ftLargeint, "TERRITORY_ID", 0, false, "Территория");
    cds_Doc_RATIO_ERROR_VALUE = AddDocField(ftCurrency, "RATIO_ERROR_VALUE");
    cds_Doc_ABSOLUTE_ERROR_VALUE = AddDocField(ftCurrency, "ABSOLUTE_ERROR_VALUE");
    cds_Doc_PARAM_VALUE->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cds_Doc_PARAM_VALUEGetText(Sender, Text, DisplayText);
    };

    TFormBuilder B(this, this, ds_Doc);
    B.Rows({{.Control = pcLine, .Name = "pcLine", .Align = alClient}});
    B.On(pcLine).Rows({
        {.Control = tsBudget, .Name = "tsBudget", .Caption = "Значение"},
        {.Control = tsOrg, .Name = "tsOrg", .Caption = "Значение"},
        {.Control = tsTerritory, .Name = "tsTerritory", .Caption = "Значение"},
        {.Control = tsError, .Name = "tsError", .Caption = "Погрешность"},
    });

    const TNotifyEvent BudgetClick = [this](TObject* Sender) { rbBudgetClick(Sender); };
    B.On(tsBudget).Rows({
        {.Control = rbBudget, .Name = "rbBudget", .Caption = "Бюджеты", .At = {8, 10, 124},
         .OnClick = BudgetClick},
        {.Control = rbBudgetGroup, .Name = "rbBudgetGroup", .Caption = "Группы бюджетов", .At = {8, 38, 124},
         .OnClick = BudgetClick},
    });
    // The numeric edit and the combo box of a value page start at the same position. Init shows
    // one of them and hides the other.
    B.On(tsBudget).LabelsBeside(128, 124).Rows({
        {.Control = edtBudget, .Name = "edtBudget", .At = {136, 8, 316},
         .Picker = {"ZC_BUDGET", "ID", "BUDGET_NAME"}},
        {.Control = edtBudgetGroup, .Name = "edtBudgetGroup", .At = {136, 36, 316},
         .Picker = {"ZC_BUDGGROUP", "ID", "CAPTION", "MULTISELECT=1"}},
        {.Control = edtReceiver, .Name = "edtReceiver", .Field = "ORG_ID", .At = {136, 64, 316},
         .Label = lblReceiver, .Picker = {"ORG", "ID", "CAPTION"}},
        {.Control = edtZCBudgetParamValue, .Name = "edtZCBudgetParamValue", .Field = "PARAM_VALUE",
         .At = {136, 92, 150}, .Label = lblZCBudgetParamValue},
        {.Control = cmbZCBudgetParamValue, .Name = "cmbZCBudgetParamValue", .At = {136, 92, 316}},
    });
    B.On(tsOrg).LabelsBeside(128, 124).Rows({
        {.Control = edtOrg, .Name = "edtOrg", .At = {136, 8, 316}, .Label = lblOrg,
         .LabelCaption = "Организация", .Picker = {"ORG", "ID", "CAPTION"}},
        {.Control = edtOrgValue, .Name = "edtOrgValue", .Field = "PARAM_VALUE", .At = {136, 36, 150},
         .Label = lblOrgValue},
        {.Control = cmbOrgValue, .Name = "cmbOrgValue", .At = {136, 36, 316}},
    });
    B.On(tsTerritory).LabelsBeside(128, 124).Rows({
        {.Control = edtTerritory, .Name = "edtTerritory", .Field = "TERRITORY_ID", .At = {136, 8, 316},
         .Label = lblTerritory, .Picker = {"TERRITORY", "ID", "CAPTION"}},
        {.Control = edtTerritoryValue, .Name = "edtTerritoryValue", .Field = "PARAM_VALUE", .At = {136, 36, 150},
         .Label = lblTerritoryValue},
        {.Control = cmbTerritoryValue, .Name = "cmbTerritoryValue", .At = {136, 36, 316}},
    });
    B.On(tsError).Rows({
        {.Control = rgError, .Name = "rgError", .Caption = " Погрешность ", .At = {8, 8, 444, 64},
         .Items = {"Относительная (%)", "Абсолютная"},
         .OnClick = [this](TObject* Sender) { rgErrorClick(Sender); }},
        {.Control = edtRatioErrorValue, .Name = "edtRatioErrorValue", .Field = "RATIO_ERROR_VALUE",
         .At = {8, 80, 120}, .Integer = true},
        {.Control = edtAbsolutErrorValue, .Name = "edtAbsolutErrorValue", .Field = "ABSOLUTE_ERROR_VALUE",
         .At = {136, 80, 120}, .Integer = true},
    });
    rbBudget->SetChecked(true);
    rgError->SetItemIndex(0);
    for (TTzDBNumEdit* Edit : {edtZCBudgetParamValue, edtOrgValue, edtTerritoryValue}) {
        Edit->SetDecimals(6);
        Edit->SetAccuracy(6);
    }
    // Gives ValueEdit and ValueList a page to work with until Init chooses the real one.
    FValuePage = tsBudget;
}

void TfrmZCSrcParamValDocumentLine::FormCreate(TObject* Sender) {
    SetNewCaption("Новое значение");
    SetEditCaption("Редактирование значения");
    SetViewCaption("Просмотр значения");
    TStdSimpleDocDBForm::FormCreate(Sender);
}

void TfrmZCSrcParamValDocumentLine::Init(const std::string& AProcessorName, IClientObject* AObj,
                                         const std::string& aObjParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, aObjParams);
    Referenceedit::SetObjOfEdits(this, GetObj());
    tsError->SetTabVisible(GetFormParamValue("IS_NEED_ERROR") == "1");
    const std::string Settings = GetFormParamValue("SETTINGS");
    // Any SETTINGS other than ORG or TERRITORY, an empty one included, selects the budget page.
    FValuePage = Settings == "ORG" ? tsOrg : Settings == "TERRITORY" ? tsTerritory : tsBudget;
    TStringList Texts;
    // A list such as "low,high" gives two items and turns the line into a text-valued one; an
    // empty parameter gives none and leaves it numeric.
    Texts.SetCommaText(GetFormParamValue("TEXT_VALUE_LIST"));
    const bool TextValued = Texts.Count() > 0;
    for (TTabSheet* Page : {tsBudget, tsOrg, tsTerritory})
        Page->SetTabVisible(Page == FValuePage);
    // All three edits are bound to PARAM_VALUE. Detaching the two on hidden pages leaves a single
    // edit that shows and writes the field; with SETTINGS equal to ORG that is edtOrgValue.
    for (TTzDBNumEdit* Edit : {edtZCBudgetParamValue, edtOrgValue, edtTerritoryValue})
        if (Edit->Parent() != FValuePage)
            Edit->SetDataSource(nullptr);
    ValueEdit()->SetVisible(!TextValued);
    ValueList()->SetVisible(TextValued);
    ValueList()->Items()->Assign(&Texts);
    pcLine->SetActivePage(FValuePage);
}

// Follows the same page choice as ValueList, with the budget page as the fallback, so the two must
// be changed together.
TTzDBNumEdit* TfrmZCSrcParamValDocumentLine::ValueEdit() const {
    return FValuePage == tsOrg ? edtOrgValue : FValuePage == tsTerritory ? edtTerritoryValue : edtZCBudgetParamValue;
}

TComboBox* TfrmZCSrcParamValDocumentLine::ValueList() const {
    return FValuePage == tsOrg ? cmbOrgValue : FValuePage == tsTerritory ? cmbTerritoryValue : cmbZCBudgetParamValue;
}

void TfrmZCSrcParamValDocumentLine::XMLToForm(const XmlElement& Element) {
    // The field and its three edits get the same number of decimals before the inherited method
    // receives the element. This replaces the 6 set in the constructor.
    const int Decimals = PlanningUtils::GetPrecisionParam(3, 4);
    PlanningUtils::SetFieldPrecision(cds_Doc_PARAM_VALUE, Decimals);
    for (TTzDBNumEdit* Edit : {edtZCBudgetParamValue, edtOrgValue, edtTerritoryValue}) {
        PlanningUtils::SetFieldPrecision(Edit, Decimals);
        Edit->SetAccuracy(Decimals);
        PlanningUtils::SetNumEditDigits(Edit, Decimals);
    }
    TStdSimpleDocDBForm::XMLToForm(Element);
    if (!Element)
        return;

    // Several budgets, or budget groups, make new lines only.
    const bool NewLine = GetIsNew();
    edtBudget->SetReferenceParams(NewLine ? "MULTISELECT=1" : "");
    rbBudgetGroup->SetEnabled(NewLine);
    ShowIDs(edtBudget, Element.GetAttribute("ZC_BUDGET_ID"));
    // ORG_ID serves two pages: the optional receiver of a budget line and the organisation itself.
    // For the receiver, 0 or unreadable text means none, so the picker is cleared instead of
    // showing an identifier of 0.
    const int64_t Receiver = StrToInt64Def(Element.GetAttribute("ORG_ID"), 0);
    ShowIDs(edtReceiver, Receiver != 0 ? IntToStr(Receiver) : std::string());
    ShowIDs(edtOrg, Element.GetAttribute("ORG_ID"));
    ShowIDs(edtTerritory, Element.GetAttribute("TERRITORY_ID"));
    const std::string Text = Element.GetAttribute("TEXT_VALUE");
    // A text that is not in the list gives index -1, which leaves the list with nothing selected.
    for (TComboBox* List : {cmbZCBudgetParamValue, cmbOrgValue, cmbTerritoryValue})
        List->SetItemIndex(List->Items()->IndexOf(Text));

    // With the error page hidden the user could not see or change old error values, so both are
    // reset to zero in the record.
    if (!tsError->TabVisible()) {
        cds_Doc->Edit();
        cds_Doc_RATIO_ERROR_VALUE->SetAsCurrency(Currency());
        cds_Doc_ABSOLUTE_ERROR_VALUE->SetAsCurrency(Currency());
    } else {
        rgError->SetItemIndex(cds_Doc_ABSOLUTE_ERROR_VALUE->AsLargeInt() != 0 ? 1 : 0);
    }
}

// The click handlers are called directly because the controls must match the current choice even
// if the user never clicks. They read the buttons' state and ignore the sender.
void TfrmZCSrcParamValDocumentLine::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    if (tsBudget->TabVisible())
        rbBudgetClick(rbBudget);
    if (tsError->TabVisible())
        rgErrorClick(rgError);
}

// The picker that was not chosen becomes read-only but keeps its content; saving reads only the
// one whose button is checked.
void TfrmZCSrcParamValDocumentLine::rbBudgetClick(TObject*) {
    edtBudget->SetReadOnly(!rbBudget->Checked());
    edtBudgetGroup->SetReadOnly(!rbBudgetGroup->Checked());
}

// Keeps at most one kind of error in the record: choosing the absolute one zeroes the relative
// one, and the other way round.
void TfrmZCSrcParamValDocumentLine::rgErrorClick(TObject*) {
    const bool Absolute = rgError->ItemIndex() == 1;
    // The handler can run while no record is loaded, and then only the enabled states change.
    // Otherwise the data set must be in an edit state before a field is assigned.
    if (cds_Doc->Active() && !cds_Doc->IsEmpty()) {
        if (!cds_Doc->Editing())
            cds_Doc->Edit();
        (Absolute ? cds_Doc_RATIO_ERROR_VALUE : cds_Doc_ABSOLUTE_ERROR_VALUE)->SetAsCurrency(Currency());
    }
    edtRatioErrorValue->SetEnabled(!Absolute);
    edtAbsolutErrorValue->SetEnabled(Absolute);
}

void TfrmZCSrcParamValDocumentLine::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // All three targets are zeroed first, so the chosen page overwrites just its own. An
    // organisation line with 15 picked is saved with ORG_ID 15 and 0 for both budget and
    // territory.
    for (const char* Name : {"ZC_BUDGET_ID", "ORG_ID", "TERRITORY_ID"})
        Element.SetAttribute(Name, "0");
    if (FValuePage == tsBudget) {
        // Chosen groups are turned into a list of budget identifiers here, so the saved attribute
        // holds budgets in either case.
        Element.SetAttribute("ZC_BUDGET_ID", rbBudget->Checked() ? edtBudget->ValueText() : GetGroupBudgetIds());
        Element.SetAttribute("ORG_ID", WholeNumber(edtReceiver));
    } else if (FValuePage == tsOrg) {
        Element.SetAttribute("ORG_ID", WholeNumber(edtOrg));
    } else {
        Element.SetAttribute("TERRITORY_ID", WholeNumber(edtTerritory));
    }
    Element.SetAttribute("TEXT_VALUE", ValueList()->Text());
    if (!tsError->TabVisible()) {
        Element.SetAttribute("RATIO_ERROR_VALUE", "0");
        Element.SetAttribute("ABSOLUTE_ERROR_VALUE", "0");
    }
}

std::string TfrmZCSrcParamValDocumentLine::GetGroupBudgetIds() {
    return ZCSrcParamValDocument_Form::GetBudgetListFromGroups(edtBudgetGroup->ValueText());
}

void TfrmZCSrcParamValDocumentLine::Save() {
    Validate();
}

// Never returns: it shows the value page, which may be behind the error page, and throws. Callers
// rely on this and need no return after it.
void TfrmZCSrcParamValDocumentLine::Refuse(TWinControl* Control, const std::string& Message) {
    pcLine->SetActivePage(FValuePage);
    // Focusing a control that is hidden or disabled would raise an error of its own and hide the
    // message meant for the user.
    if (Control->CanFocus())
        Control->SetFocus();
    throw ENError(-1, Message);
}

void TfrmZCSrcParamValDocumentLine::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (FValuePage == tsBudget) {
        if (rbBudget->Checked() && edtBudget->IsEmpty())
            Refuse(edtBudget, "Не выбран бюджет");
        if (rbBudgetGroup->Checked() && edtBudgetGroup->IsEmpty())
            Refuse(edtBudgetGroup, "Не выбрана группа бюджетов");
    } else if (FValuePage == tsOrg) {
        // Comparing with "0" also refuses text that is not a number. The budget checks test for
        // emptiness instead, since a list of several identifiers is valid there.
        if (WholeNumber(edtOrg) == "0")
            Refuse(edtOrg, "Не выбрана организация");
    } else if (WholeNumber(edtTerritory) == "0") {
        Refuse(edtTerritory, "Не выбрана территория");
    }
}

void TfrmZCSrcParamValDocumentLine::cds_Doc_PARAM_VALUEGetText(TField* Sender, std::string& Text, bool) {
    // An unset value shows as blank, which keeps it distinct from an entered zero.
    if (Sender->IsNull()) {
        Text.clear();
        return;
    }
    const auto* Number = dynamic_cast<const TNumericField*>(Sender);
    Text = FormatBcd(Number != nullptr ? Number->DisplayFormat() : std::string(), Sender->AsBCD());
}
