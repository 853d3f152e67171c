#include "References/ZCVerDocument_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"

namespace ZCVerDocument_Form {

void SwitchGroupControls(TWinControl* Group, bool Enabled) {
    for (int I = 0; I < Group->ControlCount(); ++I) {
        TControl* Control = Group->Controls(I);
        if (auto* Nested = dynamic_cast<TCustomGroupBox*>(Control))
            SwitchGroupControls(Nested, Enabled);
        else
            PlanningUtils::SetControlReadOnly(Control, Enabled);
    }
}

} // namespace ZCVerDocument_Form

namespace {

bool Ticked(const TCheckBox* Box) {
    return Box->Enabled() && Box->Checked();
}

} // namespace

TTzFieldLabel* TfrmZCVerDocument::NewFieldLabel(const std::string& Name, const std::string& Field,
                                                int Top) {
    auto* Label = NewControl<TTzFieldLabel>(this);
    Label->SetName(Name);
    Label->SetParent(this);
    Label->SetBounds(8, Top, 200, 13);
    Label->SetDataSource(ds_Doc);
    Label->SetDataField(Field);
    return Label;
}

TCheckBox* TfrmZCVerDocument::NewCheckBox(TWinControl* Parent, const std::string& Name,
                                          const std::string& Caption, int Left, int Top) {
    auto* Box = NewControl<TCheckBox>(this);
    Box->SetName(Name);
    Box->SetParent(Parent);
    Box->SetCaption(Caption);
    Box->SetBounds(Left, Top, 240, 17);
    return Box;
}

TGroupBox* TfrmZCVerDocument::NewGroupBox(TWinControl* Parent, const std::string& Name,
                                          const std::string& Caption, int Left, int Top,
                                          int Width, int Height) {
    auto* Box = NewControl<TGroupBox>(this);
    Box->SetName(Name);
    Box->SetParent(Parent);
    Box->SetCaption(Caption);
    Box->SetBounds(Left, Top, Width, Height);
    return Box;
}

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

    lblCaption = NewFieldLabel("lblCaption", "CAPTION", 8);
    edtCaption = NewControl<TTzDBEdit>(this);
    edtCaption->SetName("edtCaption");
    edtCaption->SetParent(this);
    edtCaption->SetBounds(8, 24, 504, 21);
    edtCaption->SetDataSource(ds_Doc);
    edtCaption->SetDataField("CAPTION");
    lblCaption->SetFocusControl(edtCaption);
    lblDescription = NewFieldLabel("lblDescription", "DESCRIPTION", 52);
    edtDescription = NewControl<TTzDBEdit>(this);
    edtDescription->SetName("edtDescription");
    edtDescription->SetParent(this);
    edtDescription->SetBounds(8, 68, 504, 21);
    edtDescription->SetDataSource(ds_Doc);
    edtDescription->SetDataField("DESCRIPTION");
    lblDescription->SetFocusControl(edtDescription);

    lblExpVer = NewFieldLabel("lblExpVer", "EXPVER_ID", 96);
    edtExpVer = NewControl<TDBReferenceEdit>(this);
    edtExpVer->SetName("edtExpVer");
    edtExpVer->SetParent(this);
    edtExpVer->SetBounds(8, 112, 504, 21);
    edtExpVer->SetRefParams(nullptr, "SP_VERTREE", "ID", "CAPTION", "OWNER=EXPENSE,FULL_ACCESS_ONLY=1");
    edtExpVer->SetDataSource(ds_Doc);
    edtExpVer->SetDataField("EXPVER_ID");
    lblExpVer->SetFocusControl(edtExpVer);
    lblIncVer = NewFieldLabel("lblIncVer", "INCVER_ID", 140);
    edtIncVer = NewControl<TDBReferenceEdit>(this);
    edtIncVer->SetName("edtIncVer");
    edtIncVer->SetParent(this);
    edtIncVer->SetBounds(8, 156, 504, 21);
    edtIncVer->SetRefParams(nullptr, "SP_VERTREE", "ID", "CAPTION", "OWNER=INCOME");
    edtIncVer->SetDataSource(ds_Doc);
    edtIncVer->SetDataField("INCVER_ID");
    lblIncVer->SetFocusControl(edtIncVer);

    gbCopyDocs = NewGroupBox(this, "gbCopyDocs", "", 8, 188, 504, 320);
    // Sits on the group's frame: it switches the group and is not part of it.
    chkCopyDocs = NewCheckBox(this, "chkCopyDocs", "Копировать документы", 16, 186);
    chkCopyDocs->SetChecked(true);

    lblFromVer = NewControl<TLabel>(this);
    lblFromVer->SetName("lblFromVer");
    lblFromVer->SetParent(gbCopyDocs);
    lblFromVer->SetCaption("Из версии:");
    lblFromVer->SetBounds(8, 24, 80, 13);
    edtFromVer = NewControl<TReferenceEdit>(this);
    edtFromVer->SetName("edtFromVer");
    edtFromVer->SetParent(gbCopyDocs);
    edtFromVer->SetBounds(96, 20, 400, 21);
    edtFromVer->SetRefParams(nullptr, "ZC_VER", "ID", "CAPTION");
    lblFromFund = NewControl<TLabel>(this);
    lblFromFund->SetName("lblFromFund");
    lblFromFund->SetParent(gbCopyDocs);
    lblFromFund->SetCaption("Фонд:");
    lblFromFund->SetBounds(8, 52, 80, 13);
    edtFromFund = NewControl<TReferenceEdit>(this);
    edtFromFund->SetName("edtFromFund");
    edtFromFund->SetParent(gbCopyDocs);
    edtFromFund->SetBounds(96, 48, 400, 21);
    edtFromFund->SetRefParams(nullptr, "ZC_FUND", "ID", "CAPTION", "MULTISELECT=1");
    chkAutoProcess = NewCheckBox(gbCopyDocs, "chkAutoProcess", "Автоматически обрабатывать документы", 8, 80);

    gbImportRefs = NewGroupBox(gbCopyDocs, "gbImportRefs", " Импортируемые справочники ", 8, 104, 240, 120);
    chkParamValType1 = NewCheckBox(gbImportRefs, "chkParamValType1", "ИБР", 8, 20);
    chkParamValType2 = NewCheckBox(gbImportRefs, "chkParamValType2", "ИНП/Налоговый потенциал", 8, 44);
    chkParamValType3 = NewCheckBox(gbImportRefs, "chkParamValType3", "Расчетные коэффициенты", 8, 68);
    chkParamValType4 = NewCheckBox(gbImportRefs, "chkParamValType4", "Расчетные показатели", 8, 92);
    gbImportDocs = NewGroupBox(gbCopyDocs, "gbImportDocs", " Импортируемые документы ", 256, 104, 240, 120);
    chkImportSubsidy = NewCheckBox(gbImportDocs, "chkImportSubsidy", "Субсидии", 8, 20);
    chkImportSubvention = NewCheckBox(gbImportDocs, "chkImportSubvention", "Субвенции", 8, 44);
    chkCopyDaughterly = NewCheckBox(gbImportDocs, "chkCopyDaughterly", "Копировать порожденные документы", 8, 68);

    chkCopyDocs->OnClick = [this](TObject* Sender) { chkCopyDocsClick(Sender); };
    for (TCheckBox* Box : {chkImportSubsidy, chkImportSubvention, chkAutoProcess})
        Box->OnClick = [this](TObject* Sender) { chkImportSubsidyClick(Sender); };
}

void TfrmZCVerDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                             const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    for (TCustomReferenceEdit* Edit : {static_cast<TCustomReferenceEdit*>(edtExpVer),
                                       static_cast<TCustomReferenceEdit*>(edtIncVer),
                                       static_cast<TCustomReferenceEdit*>(edtFromVer),
                                       static_cast<TCustomReferenceEdit*>(edtFromFund)})
        Edit->SetObj(AObj);
}

void TfrmZCVerDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новая версия");
}

void TfrmZCVerDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    if (edtCaption->Text().empty())
        SetCaption("Новая версия");
    else
        SetCaption("Редактирование версии \"" + edtCaption->Text() + "\"");
    if (GetIsNew()) {
        chkCopyDocs->SetEnabled(true);
        chkCopyDocs->SetChecked(true);
    } else {
        chkCopyDocs->SetChecked(false);
        chkCopyDocs->SetEnabled(false);
    }
}

void TfrmZCVerDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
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
    const bool Allowed =
        Ticked(chkAutoProcess) && (Ticked(chkImportSubsidy) || Ticked(chkImportSubvention));
    chkCopyDaughterly->SetEnabled(Allowed);
    if (!Allowed)
        chkCopyDaughterly->SetChecked(false);
}

void TfrmZCVerDocument::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (chkCopyDocs->Checked() && VarIsNull(edtFromVer->Value()))
        throw Exception("Поле \"Из версии\" является обязательным для заполнения.");
}

void TfrmZCVerDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    if (!chkCopyDocs->Checked())
        return;
    const auto Flag = [](const TCheckBox* Box) { return Utils::BoolTo01Str(Box->Checked()); };
    Element.SetAttribute("COPY_DOCS", "1");
    Element.SetAttribute("COPY_DAUGHTERLY", Flag(chkCopyDaughterly));
    Element.SetAttribute("AUTOPROCESS", Flag(chkAutoProcess));
    Element.SetAttribute("FROMVER_ID", edtFromVer->ValueText());
    Element.SetAttribute("FROMFUND_ID_LIST", edtFromFund->ValueText());
    Element.SetAttribute("REFS_PARAMVALTYPE_1", Flag(chkParamValType1));
    Element.SetAttribute("REFS_PARAMVALTYPE_2", Flag(chkParamValType2));
    Element.SetAttribute("REFS_PARAMVALTYPE_3", Flag(chkParamValType3));
    Element.SetAttribute("REFS_PARAMVALTYPE_4", Flag(chkParamValType4));
    Element.SetAttribute("DOCS_SUBSIDY", Flag(chkImportSubsidy));
    Element.SetAttribute("DOCS_SUBVENTION", Flag(chkImportSubvention));
}
