/*
 * Edits one normative line held as an XML element. XMLToForm loads the fields and level flags, and
 * FormToXML writes them back with the current budget; Save does no more than validate. A code
 * chosen in a picker passes through edtKD_CODERefToEdit, which adds the dots, and a change of
 * KD_CODE then looks up the caption unless FCaptionModified is set.
 */
#include "References/ZCFundLine1Document_Form.h"

#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budgetcodeutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Sys_dm.h"

#include <vector>

TfrmZCFundLine1Document::TfrmZCFundLine1Document(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCFundLine1Document");
    SetCaption("Дополнительный норматив");
    SetBounds(Left(), Top(), 520, 170);
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 255, true, "Наименование КВД");
    cds_Doc_KADMD_CODE = AddDocField(ftString, "KADMD_CODE", 15, false, "Гл. администратор");
    cds_Doc_KESD_CODE = AddDocField(ftString, "KESD_CODE", 15, false, "КОСГУ");
    cds_Doc_KD_CODE = AddDocField(ftString, "KD_CODE", 100, true, "КВД");
    cds_Doc_KD_CODE->OnChange = [this](TField* Sender) { cds_Doc_KD_CODEChange(Sender); };

    // One handler serves all three code edits, because it takes the mask from the reference name
    // of whichever edit sent the event.
    const auto CodeToEdit = [this](TObject* Sender, Variant& LookupResult, bool ToReference) {
        edtKD_CODERefToEdit(Sender, LookupResult, ToReference);
    };
    TFormBuilder B(this, this, ds_Doc);
    B.Rows({{.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 504},
             .Label = lblCaption, .Anchors = AnchorsLTR}});
    edtCaption->OnKeyPress = [this](TObject* Sender, char32_t& Key) { edtCaptionKeyPress(Sender, Key); };
    B.LabelsAbove(160).Rows({
        {.Control = edtKD_CODE, .Name = "edtKD_CODE", .Field = "KD_CODE", .At = {8, 68, 160},
         .Label = lblKD_CODE, .Picker = {"KD", "CODE", "CODE"}},
        {.Control = edtKADMD_CODE, .Name = "edtKADMD_CODE", .Field = "KADMD_CODE", .At = {180, 68, 160},
         .Label = lblKADMD_CODE, .Picker = {"KADMD", "CODE", "CODE"}},
        {.Control = edtKESD_CODE, .Name = "edtKESD_CODE", .Field = "KESD_CODE", .At = {352, 68, 160},
         .Label = lblKESD_CODE, .Picker = {"KESD", "CODE", "CODE"}},
    });
    for (TDBReferenceEdit* Edit : {edtKD_CODE, edtKADMD_CODE, edtKESD_CODE})
        Edit->OnRefToEdit = CodeToEdit;

    // The budget levels travel with the line but are not the user's to change.
    B.Flags(FLevels).Rows({
        {.Control = chkOutBudget, .Name = "chkOutBudget", .Caption = "Бюджет внебюджетного фонда",
         .At = {8, 100, 250}, .Attribute = "CHECK_OUTBUDG", .Visible = false},
        {.Control = chkSubject, .Name = "chkSubject", .Caption = "Бюджет субъекта РФ",
         .At = {8, 120, 250}, .Attribute = "CHECK_SUBJECT", .Visible = false},
        {.Control = chkCity, .Name = "chkCity", .Caption = "Бюджет городского округа",
         .At = {8, 140, 250}, .Attribute = "CHECK_CITY", .Visible = false},
        {.Control = chkMunicipal, .Name = "chkMunicipal", .Caption = "Бюджет муниципального района",
         .At = {8, 160, 250}, .Attribute = "CHECK_MUNICIPAL", .Visible = false},
        {.Control = chkColony, .Name = "chkColony", .Caption = "Бюджет поселения",
         .At = {8, 180, 250}, .Attribute = "CHECK_COLONY", .Visible = false},
    });
}

void TfrmZCFundLine1Document::Init(const std::string& AProcessorName, IClientObject* AObj,
                                   const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    // Runs after the base Init, which is handed AObj, because the edits are given the object that
    // GetObj() returns.
    Referenceedit::SetObjOfEdits(this, GetObj());
}

void TfrmZCFundLine1Document::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новый дополнительный норматив");
    SetEditCaption("Редактирование норматива \"%s\"");
    SetViewCaption("Просмотр норматива \"%s\"");
}

// Fills the "%s" of the edit and view captions with the line's CAPTION: for "Налог" the edit form
// is titled Редактирование норматива "Налог". The caption for a new line has no placeholder, so
// the argument goes unused there. Without an element the base text is returned as it is.
std::string TfrmZCFundLine1Document::GetFormCaption(const XmlElement& Element, int Mode) {
    const std::string Caption = TStdSimpleDocDBForm::GetFormCaption(Element, Mode);
    if (!Element)
        return Caption;
    return Format(Caption, {Element.GetAttribute("CAPTION")});
}

void TfrmZCFundLine1Document::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    FLevels.ReadFrom(Element);
    const bool IsNewLine = Element.GetAttribute("DocAction") == "Insert";
    if (IsNewLine) {
        // The dataset must be in edit state before its fields can be assigned.
        cds_Doc->Edit();
        // A new line starts with zero codes shaped by each classification's mask, so these two are
        // filled even if the user never opens their pickers. KD_CODE gets no default here.
        cds_Doc_KADMD_CODE->SetAsString(
            Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KADMD"), "0"));
        cds_Doc_KESD_CODE->SetAsString(
            Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KESD"), "0"));
        // Has to come after FLevels.ReadFrom, which would otherwise overwrite it. The box is
        // hidden, so this default is what a new line carries into FormToXML.
        chkSubject->SetChecked(true);
    }
    // Assigned on every load, so the state left by an earlier line does not carry over.
    FCaptionModified = !IsNewLine;
}

void TfrmZCFundLine1Document::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // Whatever budget the element held before is replaced by the current one.
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    FLevels.WriteTo(Element);
}

void TfrmZCFundLine1Document::Validate() {
    TStdSimpleDocDBForm::Validate();
    // The test is against the exact text "0" and runs after the base checks. The message names the
    // field by its label, here "КВД".
    if (cds_Doc_KD_CODE->Text() == "0")
        throw Exception(
            Format("Значение поля \"%s\" не может быть равным нулю", {cds_Doc_KD_CODE->DisplayLabel()}));
}

// The base Save is not called; a line is refused by the exception Validate throws.
void TfrmZCFundLine1Document::Save() {
    Validate();
}

void TfrmZCFundLine1Document::edtCaptionKeyPress(TObject*, char32_t&) {
    // Key is left untouched, so the character still reaches the edit. The flag then stays set
    // until the next XMLToForm.
    FCaptionModified = true;
}

void TfrmZCFundLine1Document::cds_Doc_KD_CODEChange(TField*) {
    if (FCaptionModified)
        return;
    // Stays empty when the store, index, field or code is not found, and the assignment at the end
    // then clears the caption, so the previous code's description does not linger.
    std::string Description;
    TNDataStore* Codes = ClientDM().ndsKD_;
    TNIndexDef* Index = Codes != nullptr ? Codes->IndexDefs().FindKey("CODE;BUDGET_ID") : nullptr;
    const int DescriptionField = Codes != nullptr ? Codes->GetFieldIndex("DESCRIPTION") : -1;
    int Pos = 0;
    if (Index != nullptr && DescriptionField >= 0 &&
        Index->FindByKeyWithCheck(
            std::vector<std::string>{cds_Doc_KD_CODE->AsString(), IntToStr(SysDM().BudgetID())}, Pos))
        Description = Codes->GetAsString(Index->Get(Pos), DescriptionField);
    cds_Doc_CAPTION->SetAsString(Description);
}

void TfrmZCFundLine1Document::edtKD_CODERefToEdit(TObject* Sender, Variant& LookupResult,
                                                  bool ToReference) {
    auto* Edit = dynamic_cast<TCustomReferenceEdit*>(Sender);
    // Only a value coming from the reference into the edit is reformatted; the opposite direction
    // and a null result pass through unchanged.
    if (ToReference || Edit == nullptr || VarIsNull(LookupResult))
        return;
    LookupResult = Budgetcodeutils::FormatCodeWithDots(Budgetcodeutils::GetCodeMask(Edit->RefName()),
                                                       LookupResult, "0", true);
}
