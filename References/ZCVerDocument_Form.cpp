/*
 * Edits a version record and, for a new one, collects the options for copying documents from
 * another version. The chkCopyDocs box governs that part: its click handler switches the controls
 * of the group, and ApplyDaughterlyRule then narrows chkCopyDaughterly by the boxes it depends on.
 * XMLToForm sets the switch according to whether the record is new, Validate demands a source
 * version while it is ticked, and FormToXML writes the copy attributes only in that case.
 */
#include "References/ZCVerDocument_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"

namespace ZCVerDocument_Form {

void SwitchGroupControls(TWinControl* Group, bool Enabled) {
    for (int I = 0; I < Group->ControlCount(); ++I) {
        TControl* Control = Group->Controls(I);
        // A nested group is entered and not switched itself, so the call reaches the controls
        // inside it at any depth.
        if (auto* Nested = dynamic_cast<TCustomGroupBox*>(Control))
            SwitchGroupControls(Nested, Enabled);
        else
            PlanningUtils::SetControlReadOnly(Control, Enabled);
    }
}

} // namespace ZCVerDocument_Form

namespace {

// A disabled box counts as not ticked even when its mark is still there, so a greyed-out choice
// cannot satisfy the rule for the daughter box.
bool Ticked(const TCheckBox* Box) {
    return Box->Enabled() && Box->Checked();
}

} // namespace

TfrmZCVerDocument::TfrmZCVerDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCVerDocument");
    SetCaption("Версия межбюджетных отношений");
    SetBounds(Left(), Top(), 520, 560);
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION", 0, false, "Версия");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 100, true, "Наименование");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 255, false, "Описание");
    cds_Doc_EXPVER_ID = AddDocField(ftLargeint, "EXPVER_ID", 0, true, "Версия расходов");
    cds_Doc_INCVER_ID = AddDocField(ftLargeint, "INCVER_ID", 0, true, "Версия доходов");

    TFormBuilder B(this, this, ds_Doc);
    // Both version pickers open the same class and differ by OWNER in their parameters; the
    // expense picker also passes FULL_ACCESS_ONLY.
    B.Rows({
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 504},
         .Label = lblCaption},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 68, 504}, .Label = lblDescription},
        {.Control = edtExpVer, .Name = "edtExpVer", .Field = "EXPVER_ID", .At = {8, 112, 504},
         .Label = lblExpVer,
         .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=EXPENSE,FULL_ACCESS_ONLY=1"}},
        {.Control = edtIncVer, .Name = "edtIncVer", .Field = "INCVER_ID", .At = {8, 156, 504},
         .Label = lblIncVer, .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=INCOME"}},
        {.Control = gbCopyDocs, .Name = "gbCopyDocs", .At = {8, 188, 504, 320}},
        // Sits on the group's frame: it switches the group and is not part of it.
        {.Control = chkCopyDocs, .Name = "chkCopyDocs", .Caption = "Копировать документы",
         .At = {16, 186, 240}},
    });
    // Ticked before its handler is attached. A VCL check box raises OnClick when its state changes
    // in code too, and the handler would reach boxes that are not created until further down.
    chkCopyDocs->SetChecked(true);
    // From here positions count from the group's corner: left 96 in a group placed at 8 is 104 on
    // the form.
    B.On(gbCopyDocs).LabelsBeside(88, 80).Rows({
        {.Control = edtFromVer, .Name = "edtFromVer", .At = {96, 20, 400}, .Label = lblFromVer,
         .LabelCaption = "Из версии:", .Picker = {"ZC_VER"}},
        {.Control = edtFromFund, .Name = "edtFromFund", .At = {96, 48, 400}, .Label = lblFromFund,
         .LabelCaption = "Фонд:", .Picker = {"ZC_FUND", "ID", "CAPTION", "MULTISELECT=1"}},
        {.Control = chkAutoProcess, .Name = "chkAutoProcess",
         .Caption = "Автоматически обрабатывать документы", .At = {8, 80, 240}},
        {.Control = gbImportRefs, .Name = "gbImportRefs", .Caption = " Импортируемые справочники ",
         .At = {8, 104, 240, 120}},
    });
    B.On(gbImportRefs).Rows({
        {.Control = chkParamValType1, .Name = "chkParamValType1", .Caption = "ИБР",
         .At = {8, 20, 240}},
        {.Control = chkParamValType2, .Name = "chkParamValType2",
         .Caption = "ИНП/Налоговый потенциал", .At = {8, 44, 240}},
        {.Control = chkParamValType3, .Name = "chkParamValType3",
         .Caption = "Расчетные коэффициенты", .At = {8, 68, 240}},
        {.Control = chkParamValType4, .Name = "chkParamValType4", .Caption = "Расчетные показатели",
         .At = {8, 92, 240}},
    });
    B.On(gbCopyDocs).Rows({{.Control = gbImportDocs, .Name = "gbImportDocs",
                            .Caption = " Импортируемые документы ", .At = {256, 104, 240, 120}}});
    B.On(gbImportDocs).Rows({
        {.Control = chkImportSubsidy, .Name = "chkImportSubsidy", .Caption = "Субсидии",
         .At = {8, 20, 240}},
        {.Control = chkImportSubvention, .Name = "chkImportSubvention", .Caption = "Субвенции",
         .At = {8, 44, 240}},
        {.Control = chkCopyDaughterly, .Name = "chkCopyDaughterly",
         .Caption = "Копировать порожденные документы", .At = {8, 68, 240}},
    });

    chkCopyDocs->OnClick = [this](TObject* Sender) { chkCopyDocsClick(Sender); };
    // These three boxes are the inputs of ApplyDaughterlyRule apart from the main switch. A
    // further condition in the rule needs its box added here, or the daughter box would not follow
    // it.
    for (TCheckBox* Box : {chkImportSubsidy, chkImportSubvention, chkAutoProcess})
        Box->OnClick = [this](TObject* Sender) { chkImportSubsidyClick(Sender); };
}

void TfrmZCVerDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                             const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    Referenceedit::SetObjOfEdits(this, AObj);
}

void TfrmZCVerDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новая версия");
}

void TfrmZCVerDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    // The name can be read only after the base has loaded the record. The title goes by this text
    // and not by GetIsNew, so a record with an empty name is titled as a new version.
    if (edtCaption->Text().empty())
        SetCaption("Новая версия");
    else
        SetCaption("Редактирование версии \"" + edtCaption->Text() + "\"");
    if (GetIsNew()) {
        chkCopyDocs->SetEnabled(true);
        chkCopyDocs->SetChecked(true);
    } else {
        // Disabling alone would not be enough: Validate and FormToXML look only at Checked, so a
        // mark left on an existing version would still demand a source version and send the copy
        // attributes.
        chkCopyDocs->SetChecked(false);
        chkCopyDocs->SetEnabled(false);
    }
}

void TfrmZCVerDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    // On the first opening of a new version the box is already ticked by the constructor, so
    // ticking it again in XMLToForm changes nothing and runs no handler. This call brings the
    // daughter box into line before the first click.
    ApplyDaughterlyRule();
}

void TfrmZCVerDocument::chkCopyDocsClick(TObject*) {
    const bool On = Ticked(chkCopyDocs);
    ZCVerDocument_Form::SwitchGroupControls(gbCopyDocs, On);
    // The switch enables every box; the daughter box is bound by its own rule.
    if (On)
        ApplyDaughterlyRule();
}

void TfrmZCVerDocument::chkImportSubsidyClick(TObject*) {
    ApplyDaughterlyRule();
}

void TfrmZCVerDocument::ApplyDaughterlyRule() {
    // With automatic processing and subsidies ticked the result is true even without subventions;
    // with both document kinds ticked but no automatic processing it is false.
    const bool Allowed =
        Ticked(chkAutoProcess) && (Ticked(chkImportSubsidy) || Ticked(chkImportSubvention));
    chkCopyDaughterly->SetEnabled(Allowed);
    // The mark is removed as well because FormToXML writes Checked without asking whether the box
    // is enabled.
    if (!Allowed)
        chkCopyDaughterly->SetChecked(false);
}

void TfrmZCVerDocument::Validate() {
    TStdSimpleDocDBForm::Validate();
    // The source version is not bound to a document field, so its presence is checked here by
    // hand. The fund is not checked and may stay empty.
    if (chkCopyDocs->Checked() && VarIsNull(edtFromVer->Value()))
        throw Exception("Поле \"Из версии\" является обязательным для заполнения.");
}

void TfrmZCVerDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Written whether or not documents are copied; the budget comes from the system data module
    // and not from a control.
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    // Without copying, the attributes below are left out altogether and not written as zeros.
    if (!chkCopyDocs->Checked())
        return;
    const auto Flag = [](const TCheckBox* Box) { return Utils::BoolTo01Str(Box->Checked()); };
    Element.SetAttribute("COPY_DOCS", "1");
    Element.SetAttribute("COPY_DAUGHTERLY", Flag(chkCopyDaughterly));
    Element.SetAttribute("AUTOPROCESS", Flag(chkAutoProcess));
    Element.SetAttribute("FROMVER_ID", edtFromVer->ValueText());
    // The fund picker is opened with MULTISELECT=1, so this attribute can carry several IDs,
    // whereas FROMVER_ID comes from a picker without that parameter.
    Element.SetAttribute("FROMFUND_ID_LIST", edtFromFund->ValueText());
    Element.SetAttribute("REFS_PARAMVALTYPE_1", Flag(chkParamValType1));
    Element.SetAttribute("REFS_PARAMVALTYPE_2", Flag(chkParamValType2));
    Element.SetAttribute("REFS_PARAMVALTYPE_3", Flag(chkParamValType3));
    Element.SetAttribute("REFS_PARAMVALTYPE_4", Flag(chkParamValType4));
    Element.SetAttribute("DOCS_SUBSIDY", Flag(chkImportSubsidy));
    Element.SetAttribute("DOCS_SUBVENTION", Flag(chkImportSubvention));
}
