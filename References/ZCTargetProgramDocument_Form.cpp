#include "References/ZCTargetProgramDocument_Form.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

namespace ZCTargetProgramDocument_Form {

std::string LawActDetails(int64_t ActID) {
    const Variant Act = PlanningDM().cdsPlLawAct->Lookup(
        "ID", Variant(ActID), "PL_LAWACTTYPE_ID;ACT_DATE;ACT_NUMBER;CAPTION");
    if (VarIsNull(Act) || !VarIsArray(Act))
        return std::string();
    const int Low = VarArrayLowBound(Act, 1);
    const std::string TypeID = VarToStr(Act.GetElement(Low));
    std::string Text = "№" + Trim(VarToStr(Act.GetElement(Low + 2))) + " от " +
                       Trim(VarToStr(Act.GetElement(Low + 1))) + "г., " +
                       Trim(VarToStr(Act.GetElement(Low + 3)));
    if (TypeID.empty())
        return Text;
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Request.SetAttribute("ref_name", "PL_LAWACTTYPE");
    Request.SetAttribute("action", "read");
    Request.SetAttribute("ID", TypeID);
    if (const XmlElement Type = Xmlutils::LoadFromXML(Servintf::ExecXML(Request)))
        Text = Type.GetAttribute("CAPTION") + "; " + Type.GetAttribute("PL_LAWWRITER_CAPTION_LIST") +
               "; " + Text;
    return Text;
}

} // namespace ZCTargetProgramDocument_Form

namespace {

TTzFieldLabel* NewFieldLabel(TZCTargetProgramDocumentForm* Form, const std::string& Name,
                             const std::string& Field, int Top) {
    auto* Label = NewControl<TTzFieldLabel>(Form);
    Label->SetName(Name);
    Label->SetParent(Form);
    Label->SetBounds(8, Top, 400, 13);
    Label->SetDataSource(Form->ds_Doc);
    Label->SetDataField(Field);
    return Label;
}

TTzDBEdit* NewFieldEdit(TZCTargetProgramDocumentForm* Form, const std::string& Name,
                        const std::string& Field, int Top) {
    auto* Edit = NewControl<TTzDBEdit>(Form);
    Edit->SetName(Name);
    Edit->SetParent(Form);
    Edit->SetBounds(8, Top, 504, 21);
    Edit->SetAnchors({akLeft, akTop, akRight});
    Edit->SetDataSource(Form->ds_Doc);
    Edit->SetDataField(Field);
    return Edit;
}

} // namespace

TZCTargetProgramDocumentForm::TZCTargetProgramDocumentForm(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("ZCTargetProgramDocumentForm");
    SetCaption("Целевая программа");
    SetBounds(Left(), Top(), 520, 300);
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 512, true, "Наименование");
    cds_Doc_RELIZ_DATE = AddDocField(ftString, "RELIZ_DATE", 256, false, "Срок реализации");
    cds_Doc_PL_LAWACT_ID = AddDocField(ftLargeint, "PL_LAWACT_ID", 0, true,
                                       "Нормативно-правовой акт утверждающий программу");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 512, false, "Описание");

    lblCaption = NewFieldLabel(this, "lblCaption", "CAPTION", 8);
    edtCaption = NewFieldEdit(this, "edtCaption", "CAPTION", 24);
    lblCaption->SetFocusControl(edtCaption);
    lblRelizDate = NewFieldLabel(this, "lblRelizDate", "RELIZ_DATE", 52);
    edtRelizDate = NewFieldEdit(this, "edtRelizDate", "RELIZ_DATE", 68);
    lblRelizDate->SetFocusControl(edtRelizDate);

    lblLawAct = NewFieldLabel(this, "lblLawAct", "PL_LAWACT_ID", 96);
    edtLawAct = NewControl<TDBReferenceEdit>(this);
    edtLawAct->SetName("edtLawAct");
    edtLawAct->SetParent(this);
    edtLawAct->SetBounds(8, 112, 504, 21);
    edtLawAct->SetAnchors({akLeft, akTop, akRight});
    edtLawAct->SetRefParams(nullptr, "PL_LAWACT", "ID", "CAPTION");
    edtLawAct->SetDataSource(ds_Doc);
    edtLawAct->SetDataField("PL_LAWACT_ID");
    lblLawAct->SetFocusControl(edtLawAct);
    edtLawAct->OnChange = [this](TObject* Sender) { edtLawActChange(Sender); };

    lblAct = NewControl<TLabel>(this);
    lblAct->SetName("lblAct");
    lblAct->SetParent(this);
    lblAct->SetCaption("Реквизиты НПА утверждающего программу: ");
    lblAct->SetBounds(8, 140, 400, 13);
    edtAct = NewControl<TEdit>(this);
    edtAct->SetName("edtAct");
    edtAct->SetParent(this);
    edtAct->SetBounds(8, 156, 504, 21);
    edtAct->SetAnchors({akLeft, akTop, akRight});
    edtAct->SetReadOnly(true);
    edtAct->SetColor(clBtnFace);
    edtAct->SetTabStop(false);

    lblDescription = NewFieldLabel(this, "lblDescription", "DESCRIPTION", 184);
    edtDescription = NewFieldEdit(this, "edtDescription", "DESCRIPTION", 200);
    lblDescription->SetFocusControl(edtDescription);
}

void TZCTargetProgramDocumentForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                                        const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    edtLawAct->SetObj(AObj);
}

void TZCTargetProgramDocumentForm::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetEditCaption("Редактирование целевой программы");
    SetViewCaption("Просмотр целевой программы");
    SetNewCaption("Новая целевая программа");
}

void TZCTargetProgramDocumentForm::edtLawActChange(TObject*) {
    edtAct->SetText("");
    int64_t ActID = 0;
    if (edtLawAct->IsEmpty() || !TryStrToInt64(Trim(edtLawAct->ValueText()), ActID))
        return;
    edtAct->SetText(ZCTargetProgramDocument_Form::LawActDetails(ActID));
}
