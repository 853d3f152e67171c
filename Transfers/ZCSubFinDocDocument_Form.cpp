// TfrmZCSubFinDocDocument: creation, initialisation, the record's XML and saving.

#include "Transfers/ZCSubFinDocDocument_Form.h"

#include "References/ZCRefBookUtils.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

using namespace ZCSubFinDocDocument_Form;

namespace {

// The same profile goes to the store's fields, the data set and the codes panel in FormCreate, so
// the three agree on the budget codes they handle.
constexpr const char* Profile = "EXPENSE_KBK";
// Names both the container of the lines and the line elements inside it. FormToXML writes it and
// XMLToForm looks it up, so both must use this one constant.
constexpr const char* LineName = "ZC_SUBFINLINE";

} // namespace

// The record is built before the controls, because BuildControls binds them to ds_Doc by field
// name and wires handlers that rely on the record's fields.
TfrmZCSubFinDocDocument::TfrmZCSubFinDocDocument(TComponent* AOwner) : TStdDocDBForm(AOwner) {
    SetName("frmZCSubFinDocDocument");
    SetBounds(Left(), Top(), 778, 814);
    BuildRecord();
    BuildControls();
}

// DoDestroy is called from this destructor's body, while the class's own members still exist; left
// to the base destructor, it would run after they are gone.
TfrmZCSubFinDocDocument::~TfrmZCSubFinDocDocument() {
    DoDestroy();
}

// Entries with a field pointer are used directly by the form's code; those with nullptr are
// reached by name, as SetDefaultValues does with BUDGET_ID. Field names double as the keys for the
// control rows in BuildControls, so a renamed field must be changed in both places.
void TfrmZCSubFinDocDocument::BuildRecord() {
    Dbutils::AddFields(
        cds_Doc,
        {
            {&cds_Doc_ID, "ID", ftLargeint},
            {nullptr, "VERSION", ftLargeint},
            {nullptr, "DOCUMENT_ID", ftLargeint},
            {nullptr, "DOCUMENTCLASS_ID", ftLargeint},
            {&cds_Doc_DISPSTATUS_ID, "DISPSTATUS_ID", ftLargeint},
            {nullptr, "BUDGET_ID", ftLargeint},
            {nullptr, "OPERTYPE_ID", ftLargeint, 0, "Тип операции"},
            {&cds_Doc_DOC_NUMBER, "DOC_NUMBER", ftString, 20, "Номер", true},
            {&cds_Doc_DOC_DATE, "DOC_DATE", ftDate, 0, "Дата", true},
            {&cds_Doc_AMOUNT, "AMOUNT", ftBCD, 4, "Сумма (1-й год планирования)"},
            {nullptr, "DESCRIPTION", ftString, 2000, "Основание"},
            {&cds_Doc_REMARK, "REMARK", ftString, 255, "Комментарий"},
            {nullptr, "FOREIGN_KEY", ftString, 50},
            {&cds_Doc_ZC_VER_ID, "ZC_VER_ID", ftLargeint, 0, "Версия зелькора"},
            {&cds_Doc_ZC_FUND_ID, "ZC_FUND_ID", ftLargeint, 0, "Фонд", true},
            {nullptr, "PARENT_ID", ftLargeint},
            {&cds_Doc_ESTIMATE_ID, "ESTIMATE_ID", ftLargeint, 0, "Бланк расходов", true},
            {&cds_Doc_PL_CALCMETHOD_ID, "PL_CALCMETHOD_ID", ftLargeint, 0, "Метод расчета"},
            {&cds_Doc_VERTREE_ID, "VERTREE_ID", ftLargeint, 0, "Версия расходов"},
            {&cds_Doc_VARIANT_ID, "VARIANT_ID", ftLargeint, 0, "Вариант"},
            {&cds_Doc_AMOUNT2YEAR, "AMOUNT2YEAR", ftBCD, 4, "Сумма (2-й год планирования)"},
            {&cds_Doc_AMOUNT3YEAR, "AMOUNT3YEAR", ftBCD, 4, "Сумма (3-й год планирования)"},
            {nullptr, "PL_DIRECTION_ID", ftLargeint, 0, "Полномочие, расходное обязательство"},
            {&cds_Doc_EXTSTATUS_ID, "EXTSTATUS_ID", ftLargeint},
            {&cds_Doc_APPROVE_BUDGET_DATE, "APPROVE_BUDGET_DATE", ftDate, 0,
             "Дата утверждения бюджета"},
            {&cds_Doc_CAPTION, "CAPTION", ftString, 255, "", false, true, fkCalculated},
        },
        str_Doc);
    // The lookup fields come after AddFields because each is keyed on a field created there:
    // ZC_VER_ID finds the version's caption, ESTIMATE_ID the expense blank's.
    ZCRefBookUtils::AddLookupField(cds_Doc, "ZCVerCaption_LU", 100, "Версия зелькора", "ZC_VER_ID",
                                   PlanningDM().cdsZCVer, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds_Doc, "EstimateCaption_LU", 255, "Бланк расходов",
                                   "ESTIMATE_ID", ExpenseDM().cds_EstBlank_, "CAPTION");
    // The amounts are the lines' sums: their edits are read-only.
    for (TField* Amount : {cds_Doc_AMOUNT, cds_Doc_AMOUNT2YEAR, cds_Doc_AMOUNT3YEAR})
        dynamic_cast<TBCDField*>(Amount)->SetDisplayFormat(",0.00");
    str_Doc->SetIndexFields("DOC_NUMBER");
    // CAPTION is declared fkCalculated above, so its value is supplied by this handler and is not
    // part of the stored data.
    cds_Doc->OnCalcFields = [this](TDataSet* DataSet) { cds_Doc_CalcFields(DataSet); };
    cds_Doc_PL_CALCMETHOD_ID->OnChange = [this](TField* Sender) {
        cds_Doc_PL_CALCMETHOD_IDChange(Sender);
    };
    cds_Doc_ZC_FUND_ID->OnChange = [this](TField* Sender) { cds_Doc_ZC_FUND_IDChange(Sender); };
    cds_Doc_ESTIMATE_ID->OnChange = [this](TField* Sender) { cds_Doc_ESTIMATE_IDChange(Sender); };
}

// Lays out the form from tables of rows whose At values are left, top, width and, where given,
// height. The rows also create the member controls, so the code that touches those members must
// come after the Rows call that makes them.
void TfrmZCSubFinDocDocument::BuildControls() {
    const TControlSlot Label = TControlSlot::Of<TTzFieldLabel>();
    const TNotifyEvent VersionChosen = [this](TObject* Sender) { edtZCVerCloseOK(Sender); };
    const TNotifyEvent DirectionEnter = [this](TObject* Sender) {
        edtPlDirectionCodeEnter(Sender);
    };
    TFormBuilder B(this, this, ds_Doc);
    // clang-format off
    B.Rows({
        {.Control = edtDocNumber, .Name = "edtDocNumber", .Field = "DOC_NUMBER", .At = {8, 24, 120},
         .Label = Label},
        {.Control = edtDocDate, .Name = "edtDocDate", .Field = "DOC_DATE", .At = {136, 24, 100},
         .Label = Label},
        {.Control = edtOperType, .Name = "edtOperType", .Field = "OPERTYPE_ID",
         .At = {244, 24, 280}, .Label = Label, .Picker = {"CLASSOPER", "ID", "CLASS_CAPTION"}},
        {.Control = edtApproveBudgetDate, .Name = "edtApproveBudgetDate",
         .Field = "APPROVE_BUDGET_DATE", .At = {532, 24, 120}, .Label = Label, .ReadOnly = true},
        {.Control = edtFund, .Name = "edtFund", .Field = "ZC_FUND_ID", .At = {8, 68, 380},
         .Label = Label, .Picker = {"ZC_FUND"}},
        {.Control = edtZCVer, .Name = "edtZCVer", .Field = "ZC_VER_ID", .At = {396, 68, 370},
         .Label = Label, .Picker = {"ZC_VER"}, .OnChange = VersionChosen},
        {.Control = edtSpVertree, .Name = "edtSpVertree", .Field = "VERTREE_ID",
         .At = {8, 112, 370}, .Label = Label,
         .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=EXPENSE,FULL_ACCESS_ONLY=1"}},
        {.Control = edtVariant, .Name = "edtVariant", .Field = "VARIANT_ID", .At = {396, 112, 370},
         .Label = lblVariant, .Picker = {"SP_VARIANT", "ID", "CAPTION", "OWNER=ZELCOR"}},
        {.Control = edtEstimate, .Name = "edtEstimate", .Field = "ESTIMATE_ID", .At = {8, 156, 380},
         .Label = Label, .Picker = {"ESTIMATE", "ID", "CAPTION", "ESTIMATES"}},
        {.Control = edtPlDirectionCode, .Name = "edtPlDirectionCode", .Field = "PL_DIRECTION_ID",
         .At = {8, 200, 150}, .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Код полномочия",
         .Picker = {"PL_DIRECTION", "ID", "WARRANT_CODE"}},
        {.Control = edtPlDirection, .Name = "edtPlDirection", .Field = "PL_DIRECTION_ID",
         .At = {166, 200, 600}, .Label = TControlSlot::Of<TLabel>(),
         .LabelCaption = "Наименование полномочия, расходного обязательства",
         .Picker = {"PL_DIRECTION", "ID", "PL_PERMISSION_CAPTION"}},
        {.Control = AmountEdit, .Name = "AmountEdit", .Field = "AMOUNT", .At = {8, 244, 150},
         .Label = Label, .ReadOnly = true},
        {.Control = Amount2YearEdit, .Name = "Amount2YearEdit", .Field = "AMOUNT2YEAR",
         .At = {166, 244, 150}, .Label = Label, .ReadOnly = true},
        {.Control = Amount3YearEdit, .Name = "Amount3YearEdit", .Field = "AMOUNT3YEAR",
         .At = {324, 244, 150}, .Label = Label, .ReadOnly = true},
        {.Control = TControlSlot::Of<TCoordinateForm>(CodesPanel), .Name = "CodesPanel",
         .At = {8, 272, 380, 180}},
        {.Control = grpEstimateRules, .Name = "grpEstimateRules",
         .Caption = "Шаблоны бланка расходов:", .At = {396, 272, 370, 180}},
        {.Control = DescriptionEdit, .Name = "DescriptionEdit", .Field = "DESCRIPTION",
         .At = {8, 476, 758, 50}, .Label = Label, .Anchors = AnchorsLTR},
        {.Control = edtRemark, .Name = "edtRemark", .Field = "REMARK", .At = {8, 548, 758},
         .Label = Label, .Anchors = AnchorsLTR},
        {.Control = TControlSlot::Of<TfrZCSubFinLines>(frLines), .Name = "frLines",
         .At = {8, 576, 758, 184}, .Anchors = AnchorsAll},
    });
    // clang-format on
    edtZCVer->OnCloseOK = VersionChosen;
    // Both edits are bound to PL_DIRECTION_ID and differ only in the column they show, code or
    // name. They are two views of one value and therefore share the same enter handler.
    for (TDBReferenceEdit* Direction : {edtPlDirectionCode, edtPlDirection})
        Direction->OnEnter = DirectionEnter;
    // The amounts are computed from the lines and cannot be typed, so the Tab key passes over
    // them.
    for (TTzDBNumEdit* Amount : {AmountEdit, Amount2YearEdit, Amount3YearEdit})
        Amount->SetTabStop(false);
    // clang-format off
    B.On(grpEstimateRules).Rows({
        {.Control = EstKindLabel, .Name = "EstKindLabel", .Caption = "Тип:", .At = {8, 18, 354}},
        {.Control = tvRules, .Name = "tvRules", .At = {8, 36, 354, 136}, .ReadOnly = true,
         .Hint = "Правила бланка бланка расходов"},
    });
    // clang-format on

    // The calculation sheet's action and its menu of templates.
    actXLEdit = B.AddAction(ActionList,
                            {.Name = "actXLEdit",
                             .Caption = "Рассчитать суммы",
                             .OnExecute = [this](TObject* Sender) { actXLEditExecute(Sender); }});
    actXLEdit->SetImageIndex(54);
    mnuXLEdit = B.AddMenu("mnuXLEdit", {});
    mnuXLEdit->OnPopup = [this](TObject* Sender) { mnuXLEditPopup(Sender); };
    // The lines frame's spare button runs the form's action. UpdateXLEditButton, called from
    // FormShow, later settles whether it also drops the template menu down.
    frLines->btn_User1->SetAction(actXLEdit);

    // These assignments take over the frame's add actions, so adding lines goes through the form,
    // which knows the document's header. A handler set on them earlier is replaced, not chained.
    frLines->NewAction->OnExecute = [this](TObject* Sender) { frLinesNewActionExecute(Sender); };
    frLines->actAddBudgets->OnExecute = [this](TObject* Sender) {
        frLinesactAddBudgetsExecute(Sender);
    };
    frLines->actAddBudgetGroup->OnExecute = [this](TObject* Sender) {
        frLinesactAddBudgetGroupExecute(Sender);
    };
    frLines->actAddInvestmentProjects->OnExecute = [this](TObject* Sender) {
        frLinesactAddInvestmentProjectsExecute(Sender);
    };
    frLines->Actions->OnUpdate = [this](TBasicAction* Action, bool& Handled) {
        frLinesActionsUpdate(Action, Handled);
    };
}

// Profiles are applied and the blank processor is made before the base handler runs. The processor
// learns the view mode and the lines' recipient, and applies the blank's recipient, through
// callbacks into this form, so it must not outlive it; FormDestroy frees it.
void TfrmZCSubFinDocDocument::FormCreate(TObject* Sender) {
    Budget_dm::ApplyProfileToDataStoreFields(str_Doc, Profile);
    Budget_dm::ApplyProfileToDataSet(cds_Doc, Profile);
    CodesPanel->SetProfile(Profile, ds_Doc);
    FEstimateBlankProcessor = std::make_unique<TEstimateBlankProcessor>();
    FEstimateBlankProcessor->OnIsViewMode = [this] { return GetCurMode() == cmView; };
    FEstimateBlankProcessor->OnGetLinesRecipient = [this] { return GetLinesRecipient(); };
    FEstimateBlankProcessor->OnApplyBlankRecipient = [this] { ApplyBlankRecipient(); };
    TStdDocDBForm::FormCreate(Sender);
    SetDescriptionControl(DescriptionEdit);
    frLines->SetAllowEditSumsInGrid(true);
    AddIgnoreEditor(edtApproveBudgetDate);
    // The codes panel may have no edit for PURPOSEFULGRANT_ID, in which case null comes back and
    // there is nothing to hook.
    if (TDBReferenceEdit* Grant = CodesPanel->FinRefEditComponent("PURPOSEFULGRANT_ID", false))
        Grant->OnEnter = [this](TObject* Sender) { edtPurposefulGrantEnter(Sender); };
}

// Connects the form to its host object: lookup stores first, then the base, then the children that
// need the object. The base Init comes before GetObj is handed to the edits, the codes panel and
// the lines frame.
void TfrmZCSubFinDocDocument::Init(const std::string& AProsessorName, IClientObject* AObj,
                                   int ClassNum) {
    // The reference stores the document looks up (funds, versions, methods,
    // budgets), read from the server when the host has not filled them.
    for (TNDataStore* Store : {PlanningDM().ndsZCFund, PlanningDM().ndsZCVer,
                               PlanningDM().ndsPlCalcMethod, PlanningDM().ndsZCBudget,
                               ExpenseDM().ndsBudget_, ExpenseDM().ndsBudgLevel_})
        if (Store != nullptr && Store->GetRecordCount() == 0)
            Store->Refetch();
    TStdDocDBForm::Init(AProsessorName, AObj, ClassNum);
    FDocumentClassID = IntToStr(ClassNum);
    Referenceedit::SetObjOfEdits(this, GetObj());
    CodesPanel->SetObj(GetObj());
    frLines->Init("ZC_SUBFINDOCLINE", GetObj(), ClassNum, std::string());
    // The frame's current handler is kept before it is replaced on the next line; taken
    // afterwards, it would be the form's own lambda.
    FOldOnGetXMLEvent = frLines->OnGetXML;
    frLines->OnGetXML = [this](TObject* Sender, const XmlElement& Element) {
        frLinesGetLineXML(Sender, Element);
    };
    // A line document's result or a deleted line, and a sum typed in the grid.
    frLines->OnChange = [this](TObject*) { RecalcAmounts(); };
    // Grid edits and deletions reach the record's totals through the data set's events, while
    // results from a line's own document arrive through the frame's OnChange above.
    frLines->cdsLines->AfterPost = [this](TDataSet*) { RecalcAmounts(); };
    frLines->cdsLines->AfterDelete = [this](TDataSet*) { RecalcAmounts(); };
    // A new document sets the column's visibility here; a document loaded from XML has it set at
    // the end of XMLToForm, once its fund is known.
    if (GetIsNew())
        UpdateInvestmentProjectVisibility();
    // ApplyStatusLayout returns to this width for a deferred document. Until it is recorded the
    // member is 0, and that method then leaves the width alone.
    FedtVerWidth = edtSpVertree->Width();
    FEstimateBlankProcessor->Init(nullptr, CodesPanel, EstKindLabel, tvRules, cds_Doc,
                                  std::string());
}

// A new document: the user's budget, the document's class, deferred.
void TfrmZCSubFinDocDocument::SetDefaultValues() {
    // The guard puts the earlier value back when the method exits, by exception too, so the change
    // handlers do not stay switched off after a failure.
    TRestoreValue Loading(FLoading, true);
    TStdDocDBForm::SetDefaultValues();
    cds_Doc->Edit();
    cds_Doc->FieldByName("BUDGET_ID")->SetAsLargeInt(SysDM().BudgetID());
    cds_Doc->FieldByName("DOCUMENTCLASS_ID")->SetAsLargeInt(DocumentClass());
    cds_Doc_DISPSTATUS_ID->SetAsLargeInt(StatusDeferred);
    // Left in edit: its number and date are still to be typed, and posting
    // would check them now.
    frLines->PutXMLData(XmlElement());
    // With no method or fund accepted yet, both remembered values are Null, matching the empty
    // record.
    FOldCalcMethodID = Null();
    FOldFundID = Null();
}

// Fills the form from the record's XML. The base loads the header fields first, since the
// remembered values, the status layout and the external status caption below are all read from
// them.
void TfrmZCSubFinDocDocument::XMLToForm(const XmlElement& Element) {
    TRestoreValue Loading(FLoading, true);
    // A copy starts without an approval date.
    if (CopyFlag())
        Element.RemoveAttribute("APPROVE_BUDGET_DATE");
    TStdDocDBForm::XMLToForm(Element);
    // The loaded values count as accepted ones: a later change that the user declines goes back to
    // them.
    FOldCalcMethodID = cds_Doc_PL_CALCMETHOD_ID->Value();
    FOldFundID = cds_Doc_ZC_FUND_ID->Value();
    frLines->SetAllowEditSumsInGrid(GetCurMode() != cmView);
    frLines->PutXMLData(Element.FirstElementByTagName(LineName));
    ApplyStatusLayout();
    // Reads the first child's text, the counterpart of the single CDATA node that FormToXML
    // appends.
    if (const XmlElement Params = Element.FirstElementByTagName("CALCPARAMS"))
        FCalcParams = Params.FirstChild().NodeValue();
    UpdateInvestmentProjectVisibility();
    for (TTzDBNumEdit* Amount : {AmountEdit, Amount2YearEdit, Amount3YearEdit})
        Amount->SetEnabled(false);
    if (DispStatus() == StatusExternal) {
        std::string External = Trim(VarToStr(ZCSubFinDocUtils::LookupByID(
            ClientDM().cds_ExtStatus_, cds_Doc_EXTSTATUS_ID->Value(), "CAPTION")));
        // Trimming makes a caption of blanks count as empty, so an unknown external status still
        // shows, as "(?)" after the action's caption.
        if (External.empty())
            External = "?";
        StatusAction->SetCaption(StatusAction->Caption() + " (" + External + ")");
        StatusAction->SetHint(External);
    }
    // Comes after the lines are loaded, because the processor can ask for their common recipient
    // through its callback.
    FEstimateBlankProcessor->Refresh(GetIsNew());
}

// With a status the document keeps its variant out of sight and the expense
// version takes its room; a deferred document shows and edits it.
void TfrmZCSubFinDocDocument::ApplyStatusLayout() {
    // Deferred status is 0; every other status hides the variant and stretches the expense version
    // over its place. With the positions set in BuildControls the new width is 396 + 370 - 8 =
    // 758, up to the variant's right edge. View mode makes the variant read-only even when
    // deferred.
    const bool Deferred = DispStatus() == StatusDeferred;
    edtVariant->SetReadOnly(!Deferred || GetCurMode() == cmView);
    edtVariant->SetVisible(Deferred);
    lblVariant->SetVisible(Deferred);
    if (!Deferred)
        edtSpVertree->SetWidth(edtVariant->Left() + edtVariant->Width() - edtSpVertree->Left());
    else if (FedtVerWidth > 0)
        edtSpVertree->SetWidth(FedtVerWidth);
}

// Writes the record in the shape XMLToForm reads: the base's attributes, then the lines, the
// calculation parameters and, when enabled, the sheet.
void TfrmZCSubFinDocDocument::FormToXML(const XmlElement& Element) {
    TStdDocDBForm::FormToXML(Element);
    frLines->GetXMLData(Element.AppendElement(LineName), LineName);
    // The element may already hold parameters; dropping them first keeps at most one CALCPARAMS,
    // and none when FCalcParams is empty.
    if (const XmlElement Old = Element.FirstElementByTagName("CALCPARAMS"))
        Old.ParentNode().RemoveChild(Old);
    if (!FCalcParams.empty())
        Xmlutils::AppendCDATA(Element.AppendElement("CALCPARAMS"), FCalcParams);
    // A document without a fund is written with "0", so the attribute is present and non-empty in
    // each record.
    if (Element.GetAttribute("ZC_FUND_ID").empty())
        Element.SetAttribute("ZC_FUND_ID", "0");
    // With sheets disabled CALCTABLES is left out altogether, which differs from the empty element
    // written when sheets are enabled but no helper exists.
    if (!IsCustomCalcEnabled())
        return;
    const XmlElement CalcTables = Element.AppendElement("CALCTABLES");
    if (SSHelper) {
        // The link is set anew at each write, since a new document has only a placeholder until it
        // receives its identifier.
        SetCalcSheetLink(SSHelper.get());
        SSHelper->AddToCalcTables(CalcTables);
    }
}

bool TfrmZCSubFinDocDocument::IsCustomCalcEnabled() const {
    return Ssutils::IsCustomCalcEnabled();
}

// Runs after the base so that the variant's read-only state set by ApplyStatusLayout has the last
// word.
void TfrmZCSubFinDocDocument::AfterEnabledChange() {
    TStdDocDBForm::AfterEnabledChange();
    ApplyStatusLayout();
}

// A row still being edited in the grid is posted first. Its AfterPost recalculates the record's
// amounts, so the base saves totals that include it. The check needs an open data set, hence the
// test for Active.
void TfrmZCSubFinDocDocument::Save() {
    if (frLines->cdsLines->Active())
        frLines->cdsLines->CheckBrowseMode();
    TStdDocDBForm::Save();
}

void TfrmZCSubFinDocDocument::FormShow(TObject* Sender) {
    TStdDocDBForm::FormShow(Sender);
    // -1 stands for "no method chosen", as the column's update takes a plain number and cannot
    // receive Null.
    UpdateCalcStrColumn(
        cds_Doc_PL_CALCMETHOD_ID->IsNull() ? -1 : cds_Doc_PL_CALCMETHOD_ID->AsLargeInt());
    UpdateXLEditButton();
    // Covers a new document that already has an expense blank but whose lines give no recipient.
    // Lines with differing recipients answer "-1", which is not empty, and so do not trigger the
    // refresh.
    if (GetIsNew() && GetLinesRecipient().empty() && !cds_Doc_ESTIMATE_ID->IsNull())
        FEstimateBlankProcessor->Refresh(true);
}

// The helper and the processor are freed before the base handler; the processor was given the
// codes panel, the rules tree and the record in Init and should go while they still exist.
void TfrmZCSubFinDocDocument::FormDestroy(TObject* Sender) {
    SSHelper.reset();
    FEstimateBlankProcessor.reset();
    TStdDocDBForm::FormDestroy(Sender);
}

// The sheet is marked unchanged only after the base has applied the document. If that throws,
// ClearChanges is not reached and the edited sheet remains a local change to be sent next time.
void TfrmZCSubFinDocDocument::ApplyActionExecute(TObject* Sender) {
    TStdDocDBForm::ApplyActionExecute(Sender);
    // The saved sheet is no local change any more.
    if (SSHelper)
        SSHelper->ClearChanges();
}

// Mirrors the form's current caption into the record, so CAPTION follows the caption whenever the
// data set recalculates.
void TfrmZCSubFinDocDocument::cds_Doc_CalcFields(TDataSet*) {
    cds_Doc_CAPTION->SetAsString(Caption());
}
