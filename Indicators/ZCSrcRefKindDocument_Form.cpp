/*
 * Builds and fills the dialog for one ZC_SRCREFKIND record. The constructor declares the record's
 * fields before the controls that use them, and InternalInit creates the form and ties it to its
 * client object. XMLToForm loads the record and adds the parent, which is bound to no field;
 * Validate refuses a null caption.
 */
#include "Indicators/ZCSrcRefKindDocument_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/StrUtils.h"

TfrmZCSrcRefKindDocument::TfrmZCSrcRefKindDocument(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCSrcRefKindDocument");
    SetBounds(Left(), Top(), 460, 160);
    AddDocField(ftLargeint, "ID");
    AddDocField(ftLargeint, "VERSION");
    AddDocField(ftString, "CAPTION", 1000, false, "Показатель");
    AddDocField(ftLargeint, "PARENT_ID");

    TFormBuilder B(this, this, ds_Doc);
    B.Rows({
        {.Control = edtParent, .Name = "edtParent", .At = {8, 24, 436}, .Label = lblParent,
         .LabelCaption = "Группа показателей:", .Anchors = AnchorsLTR,
         .Picker = {"ZC_SRCREFKIND", "ID", "CAPTION"}, .ReadOnly = true},
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 68, 436},
         .Label = lblCAPTION, .LabelName = "lblCAPTION", .Anchors = AnchorsLTR},
    });
    edtParent->SetTabStop(false);
    // Equal limits fix the height, so the window can be resized only in width, which the anchored
    // edits follow.
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMaxHeight(Height());
}

void TfrmZCSrcRefKindDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetNewCaption("Новая группа показателей");
}

std::string TfrmZCSrcRefKindDocument::GetFormCaption(const XmlElement& Element, int) {
    // Both conditions must hold: a null element or a new record gives the caption for a new group.
    return Element && !GetIsNew() ? "Редактирование группы показателей" : "Новая группа показателей";
}

void TfrmZCSrcRefKindDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    edtParent->SetObj(GetObj());
    // A null element or a blank attribute leaves this text empty, and the editor is then cleared
    // so that no earlier parent stays on show.
    const std::string Parent = Element ? Trim(Element.GetAttribute("PARENT_ID")) : std::string();
    if (Parent.empty())
        edtParent->Clear();
    else
        edtParent->SetValue(Variant(Parent));
}

void TfrmZCSrcRefKindDocument::Validate() {
    TStdSimpleDocDBForm::Validate();
    if (cds_Doc->FieldByName("CAPTION")->IsNull())
        throw Exception("Не задан показатель");
}

void TZCSrcRefKindDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCSrcRefKindDocument>()->Init("ZC_SRCREFKIND", ClientObject());
}
