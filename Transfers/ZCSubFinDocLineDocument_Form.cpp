/*
 * Binds the fields of one financing line to edits, fills them from the line's XML and writes them
 * back into XML on request. Init must run before XMLToForm, because the document class it reads
 * from the parameter text helps decide whether the credit box is enabled. XMLToForm raises
 * FLoading, and the budget and project handlers do nothing while it is set, so loaded values are
 * not recomputed. The credit box, budget level and territory code are bound to no field, and code
 * here keeps them in step with the record.
 */
#include "Transfers/ZCSubFinDocLineDocument_Form.h"

#include "Planning/ZC_Utils.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"

using namespace ZCSubFinDocUtils;

namespace {

// The same names stand in the field table of the constructor; an amount added there needs its
// entry here too.
constexpr const char* AmountFields[] = {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"};

// The lines frame hands the amounts over as the user reads them; the record
// keeps the kernel's text.
void AmountsToKernelText(const XmlElement& Element) {
    // The caller's element is changed in place. Where the user's decimal separator is a comma,
    // "12,5" becomes "12.5"; a missing attribute, or text that does not parse as an amount, stays
    // as it came.
    for (const char* Name : AmountFields) {
        Currency Value;
        if (Element.HasAttribute(Name) && TryStrToCurr(Trim(Element.GetAttribute(Name)), Value))
            Element.SetAttribute(Name, CurrToStr(Value, FormatSettingsWithPoint()));
    }
}

} // namespace

TfrmZCSubFinDocLineDocument::TfrmZCSubFinDocLineDocument(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCSubFinDocLineDocument");
    SetBounds(Left(), Top(), 520, 330);
    Dbutils::AddFields(
        cds_Doc,
        {
            {&cds_Doc_ZC_BUDGET_ID, "ZC_BUDGET_ID", ftLargeint, 0, "Взаимод. бюджет", true},
            {&cds_Doc_AMOUNT, "AMOUNT", ftBCD, 4, "Сумма (1-й год планирования)"},
            {&cds_Doc_ORG_ID, "ORG_ID", ftLargeint, 0, "Бюджетополучатель"},
            {&cds_Doc_ZC_INVESTMENT_PROJECT_ID, "ZC_INVESTMENT_PROJECT_ID", ftLargeint, 0,
             "Объект финансирования"},
            {&cds_Doc_INVPROJ_CREDIT, "INVPROJ_CREDIT", ftLargeint, 0,
             "Кредит. Задолженность прошлых лет"},
            {&cds_Doc_AMOUNT2YEAR, "AMOUNT2YEAR", ftBCD, 4, "Сумма (2-й год планирования)"},
            {&cds_Doc_AMOUNT3YEAR, "AMOUNT3YEAR", ftBCD, 4, "Сумма (3-й год планирования)"},
            {&cds_Doc_TerritoryCode_Calc, "TerritoryCode_Calc", ftString, 20, "", false, true,
             fkCalculated},
        },
        str_Doc);
    str_Doc->SetIndexFields(LineKeyFields);
    cds_Doc->SetIndexFields(LineKeyFields);
    cds_Doc->OnCalcFields = [this](TDataSet* DataSet) { cds_Doc_CalcFields(DataSet); };
    // AddFields above fills the field pointers, so a handler can be hung on a field only after
    // that call.
    cds_Doc_ZC_INVESTMENT_PROJECT_ID->OnChange = [this](TField* Sender) {
        cds_Doc_ZC_INVESTMENT_PROJECT_IDChange(Sender);
    };

    const TControlSlot Label = TControlSlot::Of<TTzFieldLabel>();
    // The level and territory edits name no Field: UpdateBudgetLevel and cds_Doc_CalcFields set
    // their text. chkCredit names none either, so XMLToForm and FormToXML carry its state by hand.
    TFormBuilder B(this, this, ds_Doc);
    // clang-format off
    B.Rows({
        {.Control = edtZCBudget, .Name = "edtZCBudget", .Field = "ZC_BUDGET_ID", .At = {8, 24, 496},
         .Label = Label, .Picker = {"ZC_BUDGET", "ID", "BUDGET_NAME"},
         .OnChange = [this](TObject* Sender) { edtZCBudgetChange(Sender); }},
        {.Control = edtBudgLevel, .Name = "edtBudgLevel", .At = {8, 68, 244},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Уровень бюджета:", .ReadOnly = true},
        {.Control = edtTerritoryCode, .Name = "edtTerritoryCode", .At = {260, 68, 244},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Код территории:", .ReadOnly = true},
        {.Control = edtOrg, .Name = "edtOrg", .Field = "ORG_ID", .At = {8, 112, 496},
         .Label = Label, .Picker = {"ORG"}},
        {.Control = edtInvProj, .Name = "edtInvProj", .Field = "ZC_INVESTMENT_PROJECT_ID",
         .At = {8, 156, 496}, .Label = lblInvProj, .Picker = {"ZC_INVESTMENT_PROJECT"},
         .Visible = false},
        {.Control = chkCredit, .Name = "chkCredit", .Caption = "Кредит. Задолженность прошлых лет",
         .At = {8, 184, 300}, .Visible = false},
        {.Control = edtAmount, .Name = "edtAmount", .Field = "AMOUNT", .At = {8, 228, 160},
         .Label = Label},
        {.Control = edtAmount2Year, .Name = "edtAmount2Year", .Field = "AMOUNT2YEAR",
         .At = {176, 228, 160}, .Label = Label},
        {.Control = edtAmount3Year, .Name = "edtAmount3Year", .Field = "AMOUNT3YEAR",
         .At = {344, 228, 160}, .Label = Label},
    });
    // clang-format on
    lblInvProj->SetVisible(false);
    // Only UpdateCreditCheckBox enables the box later.
    chkCredit->SetEnabled(false);
    edtInvProj->OnExit = [this](TObject* Sender) { edtInvProjExit(Sender); };
}

TfrmZCSubFinDocLineDocument::~TfrmZCSubFinDocLineDocument() {
    // Called here while this class's members and overrides still exist; once a base destructor
    // runs, virtual calls no longer reach them.
    DoDestroy();
}

void TfrmZCSubFinDocLineDocument::FormCreate(TObject* Sender) {
    SetNewCaption("Новая строка документа");
    SetEditCaption("Редактирование строки документа");
    SetViewCaption("Просмотр строки документа");
    TStdSimpleDocDBForm::FormCreate(Sender);
    for (TField* Amount : {cds_Doc_AMOUNT, cds_Doc_AMOUNT2YEAR, cds_Doc_AMOUNT3YEAR}) {
        // The cast relies on ftBCD giving a numeric field; another type in the field table would
        // make this pointer null.
        auto* Numeric = dynamic_cast<TNumericField*>(Amount);
        Numeric->SetDisplayFormat(ZC_Utils::MakeDisplayFormat(4, false));
        Numeric->SetEditFormat(ZC_Utils::MakeEditFormat(4));
    }
}

void TfrmZCSubFinDocLineDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                                       const std::string& aObjParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj);
    Referenceedit::SetObjOfEdits(this, GetObj());
    TStringList Params;
    Params.SetCommaText(aObjParams);
    // A missing or unreadable class becomes -1, which keeps the credit box disabled, as
    // UpdateCreditCheckBox asks for 122.
    FDocumentClassId = StrToIntDef(Params.Values("DOCUMENTCLASS_ID"), -1);
    // Visibility is more than looks: while the project edit is hidden, Validate does not ask for a
    // project, and FormToXML writes an empty project and a credit flag of "0".
    if (Params.Values("INVESTMENT_PROJECT_VISIBLE") == "1")
        for (TControl* Control :
             std::initializer_list<TControl*>{lblInvProj, edtInvProj, chkCredit})
            Control->SetVisible(true);
}

void TfrmZCSubFinDocLineDocument::XMLToForm(const XmlElement& Element) {
    // The flag returns to its former value when the method is left, by an exception too.
    TRestoreValue Loading(FLoading, true);
    // Has to precede the base call, which loads the record from this same element.
    AmountsToKernelText(Element);
    TStdSimpleDocDBForm::XMLToForm(Element);
    // Read before UpdateCreditCheckBox, which looks the fund up by this id.
    FZCFundId = StrToInt64Def(Element.GetAttribute("ZC_FUND_ID"), -1);
    // The reset makes the update below treat the project as new and remember it; only then is the
    // stored flag put into the box. In the other order the update would overwrite the stored flag.
    // Afterwards, leaving the project edit unchanged keeps that flag.
    FCreditProject.reset();
    UpdateCreditCheckBox();
    chkCredit->SetChecked(Element.GetAttribute("INVPROJ_CREDIT") == "1");
    if (GetCurMode() != cmView)
        edtAmount->SetReadOnly(Element.GetAttribute("AMOUNT_RO") == "1");
    UpdateBudgetLevel();
    FRecipient_ID = StrToInt64Def(Element.GetAttribute("RECIPIENT_ID"), -1);
    if (GetIsNew()) {
        edtOrg->SetReadOnly(false);
        // The document's recipient replaces the line's own. Without one, a null ORG_ID becomes 0,
        // which edtZCBudgetChange reads as no recipient, while an ORG_ID of 7 stays 7.
        if (FRecipient_ID >= 0 || cds_Doc_ORG_ID->IsNull()) {
            cds_Doc->Edit();
            cds_Doc_ORG_ID->SetAsLargeInt(FRecipient_ID >= 0 ? FRecipient_ID : 0);
        }
    }
    // A read-only recipient is also left alone by edtZCBudgetChange.
    edtOrg->SetReadOnly(Element.GetAttribute("RECIPIENT_IS_READ_ONLY") == "1");
    cds_Doc_ORG_ID->SetRequired(Element.GetAttribute("RECIPIENT_REQUIRED") == "1");
}

void TfrmZCSubFinDocLineDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // These attributes are written after the base call so that the state of the controls has the
    // last word over the record.
    Element.SetAttribute("ORG_ID", edtOrg->ValueText());
    Element.SetAttribute("INVPROJ_CREDIT",
                         chkCredit->Visible() && chkCredit->Checked() ? "1" : "0");
    if (!edtInvProj->Visible())
        Element.SetAttribute("ZC_INVESTMENT_PROJECT_ID", "");
}

void TfrmZCSubFinDocLineDocument::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (edtInvProj->Visible() && edtInvProj->IsEmpty())
        throw Exception("Заполните поле \"Объект финансирования\"");
}

void TfrmZCSubFinDocLineDocument::Save() {
    Validate();
}

void TfrmZCSubFinDocLineDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    // A new line opens with zero amounts instead of nulls; an existing line keeps its own.
    if (!GetIsNew() || !cds_Doc->Active())
        return;
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    for (TField* Amount : {cds_Doc_AMOUNT, cds_Doc_AMOUNT2YEAR, cds_Doc_AMOUNT3YEAR})
        Amount->SetAsCurrency(Currency());
}

void TfrmZCSubFinDocLineDocument::UpdateBudgetLevel() {
    edtBudgLevel->SetText(cds_Doc_ZC_BUDGET_ID->IsNull()
                              ? std::string()
                              : BudgetLevelCaption(cds_Doc_ZC_BUDGET_ID->Value()));
}

// A recipient chosen before goes with the old budget; an empty one takes
// the new budget's own organisation.
void TfrmZCSubFinDocLineDocument::edtZCBudgetChange(TObject*) {
    if (FLoading || !cds_Doc->Active())
        return;
    // The level follows the budget even when the recipient is locked, so this comes before the
    // read-only test.
    UpdateBudgetLevel();
    if (edtOrg->ReadOnly())
        return;
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    // Null and 0 both mean no recipient. Emptying the budget clears the recipient as well.
    const bool NoRecipient = cds_Doc_ORG_ID->IsNull() || cds_Doc_ORG_ID->AsLargeInt() == 0;
    if (NoRecipient && !cds_Doc_ZC_BUDGET_ID->IsNull())
        cds_Doc_ORG_ID->SetValue(OrgOfInteractingBudget(cds_Doc_ZC_BUDGET_ID->Value()));
    else
        cds_Doc_ORG_ID->Clear();
}

void TfrmZCSubFinDocLineDocument::cds_Doc_ZC_INVESTMENT_PROJECT_IDChange(TField*) {
    if (!FLoading)
        UpdateCreditCheckBox();
}

void TfrmZCSubFinDocLineDocument::edtInvProjExit(TObject*) {
    UpdateCreditCheckBox();
}

void TfrmZCSubFinDocLineDocument::UpdateCreditCheckBox() {
    const Variant Project = cds_Doc->Active() ? cds_Doc_ZC_INVESTMENT_PROJECT_ID->Value() : Null();
    // An unset FCreditProject differs from every text, the empty one included, so the first pass
    // after a reset sets the box even when no project is chosen.
    const std::string ProjectText = VarIsNull(Project) ? std::string() : VarToStr(Project);
    // Leaving the edit without another object keeps the user's choice.
    if (FCreditProject != ProjectText) {
        chkCredit->SetChecked(!IsProjectGroup(Project));
        FCreditProject = ProjectText;
    }
    const bool InvestmentFund = VarToStr(LookupByID(PlanningDM().cdsZCFund, Variant(FZCFundId),
                                                    "INVESTMENT_FINANCING")) == "1";
    // Only the text "0" counts as a single project; an empty text does not.
    const bool SingleProject =
        Trim(VarToStr(LookupByID(PlanningDM().cdsZCInvestmentProject, Project, "PROJECT_GROUP"))) ==
        "0";
    // Enabling leaves the check mark as it is, and FormToXML writes the mark of a disabled box
    // too.
    chkCredit->SetEnabled(GetCurMode() != cmView && FDocumentClassId == 122 && InvestmentFund &&
                          SingleProject);
}

void TfrmZCSubFinDocLineDocument::cds_Doc_CalcFields(TDataSet*) {
    // The edit is filled along with the calculated field, so edtZCBudgetChange need not refresh
    // the territory code itself.
    cds_Doc_TerritoryCode_Calc->SetAsString(TerritoryCode(cds_Doc_ZC_BUDGET_ID->Value()));
    edtTerritoryCode->SetText(cds_Doc_TerritoryCode_Calc->DisplayText());
}
