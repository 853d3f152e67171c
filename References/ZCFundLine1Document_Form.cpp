#include "References/ZCFundLine1Document_Form.h"

#include "platform/rtl/SysUtils.h"
#include "platform/sys/Budgetcodeutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"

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

    lblCaption = NewControl<TTzFieldLabel>(this);
    lblCaption->SetName("lblCaption");
    lblCaption->SetParent(this);
    lblCaption->SetBounds(8, 8, 200, 13);
    lblCaption->SetDataSource(ds_Doc);
    lblCaption->SetDataField("CAPTION");
    edtCaption = NewControl<TTzDBEdit>(this);
    edtCaption->SetName("edtCaption");
    edtCaption->SetParent(this);
    edtCaption->SetBounds(8, 24, 504, edtCaption->Height());
    edtCaption->SetAnchors({akLeft, akTop, akRight});
    edtCaption->SetDataSource(ds_Doc);
    edtCaption->SetDataField("CAPTION");
    edtCaption->OnKeyPress = [this](TObject* Sender, char32_t& Key) { edtCaptionKeyPress(Sender, Key); };
    lblCaption->SetFocusControl(edtCaption);

    const struct {
        TTzFieldLabel** Label;
        const char* Name;
        const char* Field;
        int Left;
    } Labels[] = {
        {&lblKD_CODE, "lblKD_CODE", "KD_CODE", 8},
        {&lblKADMD_CODE, "lblKADMD_CODE", "KADMD_CODE", 180},
        {&lblKESD_CODE, "lblKESD_CODE", "KESD_CODE", 352},
    };
    for (const auto& L : Labels) {
        *L.Label = NewControl<TTzFieldLabel>(this);
        (*L.Label)->SetName(L.Name);
        (*L.Label)->SetParent(this);
        (*L.Label)->SetBounds(L.Left, 52, 160, 13);
        (*L.Label)->SetDataSource(ds_Doc);
        (*L.Label)->SetDataField(L.Field);
    }

    // The budget levels travel with the line but are not the user's to change.
    const struct {
        TCheckBox** Box;
        const char* Name;
        const char* Caption;
    } Levels[] = {
        {&chkOutBudget, "chkOutBudget", "Бюджет внебюджетного фонда"},
        {&chkSubject, "chkSubject", "Бюджет субъекта РФ"},
        {&chkCity, "chkCity", "Бюджет городского округа"},
        {&chkMunicipal, "chkMunicipal", "Бюджет муниципального района"},
        {&chkColony, "chkColony", "Бюджет поселения"},
    };
    int Top = 100;
    for (const auto& L : Levels) {
        *L.Box = NewControl<TCheckBox>(this);
        (*L.Box)->SetName(L.Name);
        (*L.Box)->SetParent(this);
        (*L.Box)->SetCaption(L.Caption);
        (*L.Box)->SetBounds(8, Top, 250, (*L.Box)->Height());
        (*L.Box)->SetVisible(false);
        Top += 20;
    }

    edtKD_CODE = NewCodeEdit("edtKD_CODE", "KD", "KD_CODE", 8);
    edtKADMD_CODE = NewCodeEdit("edtKADMD_CODE", "KADMD", "KADMD_CODE", 180);
    edtKESD_CODE = NewCodeEdit("edtKESD_CODE", "KESD", "KESD_CODE", 352);
    lblKD_CODE->SetFocusControl(edtKD_CODE);
    lblKADMD_CODE->SetFocusControl(edtKADMD_CODE);
    lblKESD_CODE->SetFocusControl(edtKESD_CODE);
}

TDBReferenceEdit* TfrmZCFundLine1Document::NewCodeEdit(const std::string& Name,
                                                       const std::string& Classification,
                                                       const std::string& Field, int Left) {
    auto* Edit = NewControl<TDBReferenceEdit>(this);
    Edit->SetName(Name);
    Edit->SetParent(this);
    Edit->SetBounds(Left, 68, 160, Edit->Height());
    Edit->SetRefName(Classification);
    Edit->SetKeyFieldName("CODE");
    Edit->SetResultFieldName("CODE");
    Edit->SetDataSource(ds_Doc);
    Edit->SetDataField(Field);
    Edit->OnRefToEdit = [this](TObject* Sender, Variant& LookupResult, bool ToReference) {
        edtKD_CODERefToEdit(Sender, LookupResult, ToReference);
    };
    return Edit;
}

void TfrmZCFundLine1Document::Init(const std::string& AProcessorName, IClientObject* AObj,
                                   const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    for (TDBReferenceEdit* Edit : {edtKD_CODE, edtKADMD_CODE, edtKESD_CODE})
        Edit->SetObj(GetObj());
}

void TfrmZCFundLine1Document::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новый дополнительный норматив");
    SetEditCaption("Редактирование норматива \"%s\"");
    SetViewCaption("Просмотр норматива \"%s\"");
}

std::string TfrmZCFundLine1Document::GetFormCaption(const XmlElement& Element, int Mode) {
    const std::string Caption = TStdSimpleDocDBForm::GetFormCaption(Element, Mode);
    if (!Element)
        return Caption;
    return Format(Caption, {Element.GetAttribute("CAPTION")});
}

void TfrmZCFundLine1Document::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    const std::pair<TCheckBox*, const char*> Levels[] = {
        {chkOutBudget, "CHECK_OUTBUDG"}, {chkSubject, "CHECK_SUBJECT"},
        {chkCity, "CHECK_CITY"},         {chkMunicipal, "CHECK_MUNICIPAL"},
        {chkColony, "CHECK_COLONY"},
    };
    for (const auto& [Box, Attribute] : Levels)
        Box->SetChecked(Element.GetAttribute(Attribute) == "1");
    const bool IsNewLine = Element.GetAttribute("DocAction") == "Insert";
    if (IsNewLine) {
        cds_Doc->Edit();
        cds_Doc_KADMD_CODE->SetAsString(
            Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KADMD"), "0"));
        cds_Doc_KESD_CODE->SetAsString(
            Budgetcodeutils::GetZeroCode(Budgetcodeutils::GetCodeMask("KESD"), "0"));
        chkSubject->SetChecked(true);
    }
    FCaptionModified = !IsNewLine;
}

void TfrmZCFundLine1Document::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    const std::pair<const char*, TCheckBox*> Levels[] = {
        {"CHECK_OUTBUDG", chkOutBudget}, {"CHECK_SUBJECT", chkSubject},
        {"CHECK_CITY", chkCity},         {"CHECK_MUNICIPAL", chkMunicipal},
        {"CHECK_COLONY", chkColony},
    };
    for (const auto& [Attribute, Box] : Levels)
        Element.SetAttribute(Attribute, Utils::BoolTo01Str(Box->Checked()));
}

void TfrmZCFundLine1Document::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (cds_Doc_KD_CODE->Text() == "0")
        throw Exception(
            Format("Значение поля \"%s\" не может быть равным нулю", {cds_Doc_KD_CODE->DisplayLabel()}));
}

void TfrmZCFundLine1Document::Save() {
    Validate();
}

void TfrmZCFundLine1Document::edtCaptionKeyPress(TObject*, char32_t&) {
    FCaptionModified = true;
}

void TfrmZCFundLine1Document::cds_Doc_KD_CODEChange(TField*) {
    if (FCaptionModified)
        return;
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
    if (ToReference || Edit == nullptr || VarIsNull(LookupResult))
        return;
    LookupResult = Budgetcodeutils::FormatCodeWithDots(Budgetcodeutils::GetCodeMask(Edit->RefName()),
                                                       LookupResult, "0", true);
}
