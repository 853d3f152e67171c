/*
 * Builds a two-field editor over its own store and fits its caption and saved XML to whether the
 * record is new. The constructor adds the fields before the controls, because the controls are
 * bound to those fields by name. The overrides here run the inherited method first and then add to
 * its result.
 */
#include "Indicators/ZCParamValTypeDocument_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/SysUtils.h"

TfrmZCParamValTypeDocument::TfrmZCParamValTypeDocument(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCParamValTypeDocument");
    SetBounds(Left(), Top(), 420, 170);
    AddDocField(ftString, "CAPTION", 100, true, "Наименование");
    AddDocField(ftString, "DESCRIPTION", 255, false, "Описание");
    str_Doc->SetKeyFields("CAPTION");
    str_Doc->SetIndexFields("CAPTION");

    TFormBuilder B(this, this, ds_Doc);
    B.Rows({
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 396},
         .Label = lblCaption, .Anchors = AnchorsLTR},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 68, 396}, .Label = lblDescription, .Anchors = AnchorsLTR},
    });
    // Both limits equal the current height, so the window can be resized in width only, and the
    // edits follow through their anchors.
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMaxHeight(Height());
}

void TfrmZCParamValTypeDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetEditCaption("Редактирование показателя \"%s\"");
    SetViewCaption("Просмотр показателя \"%s\"");
    SetNewCaption("Новый показатель");
}

std::string TfrmZCParamValTypeDocument::GetFormCaption(const XmlElement& Element, int Mode) {
    std::string Caption = TStdSimpleDocDBForm::GetFormCaption(Element, Mode);
    // Without an element there is no name to insert, so a pattern keeps its %s.
    if (!Element)
        return Caption;
    // Only the first %s is replaced, and a caption without one, such as that of a new record,
    // stays as it is.
    if (const auto At = Caption.find("%s"); At != std::string::npos)
        Caption.replace(At, 2, Element.GetAttribute("CAPTION"));
    return Caption;
}

void TfrmZCParamValTypeDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    if (!GetIsNew())
        Element.SetAttribute("ID", IntToStr(ID()));
}

void TfrmZCParamValTypeDocument::FormShow(TObject* Sender) {
    TStdSimpleDocDBForm::FormShow(Sender);
    if (GetCurMode() != cmView)
        SetCurMode(GetIsNew() ? cmInsert : cmEdit);
}

void TZCParamValTypeDocument::InternalInit() {
    TStdDocument::InternalInit();
    CreateForm<TfrmZCParamValTypeDocument>()->Init(ClassName(), ClientObject());
}
