/*
 * Runs a document form as a parameter dialog that trades XML with its opener. Init learns the name
 * of the exchange field, Select loads the form from XML text under that name, and GetFieldValues
 * builds the XML back from the form.
 */
#include "Transfers/BasicReferenceHandler_Form.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/Xmlutils.h"

TfrmBasicReferenceHandlerForm::TfrmBasicReferenceHandlerForm(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("frmBasicReferenceHandlerForm");
    SetBorderStyle(bsDialog);
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    SetDefaultValues();
}

TfrmBasicReferenceHandlerForm::~TfrmBasicReferenceHandlerForm() {
    DoDestroy();
}

void TfrmBasicReferenceHandlerForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                                         const std::string& aObjParams) {
    TStringList Params;
    Params.SetCommaText(aObjParams);
    FParamsXml = Params.Values("PARAMS_XML");
    // The base gets no parameter text; only PARAMS_XML is taken from it, before the base starts.
    TStdSimpleDocDBForm::Init(AProcessorName, AObj);
}

void TfrmBasicReferenceHandlerForm::SetRefReadOnly(bool Value) {
    SetCurMode(Value ? cmView : cmEdit);
}

bool TfrmBasicReferenceHandlerForm::Select(const std::string& KeyFields, const Variant& KeyValues) {
    const std::string Text = VarToStr(KeyValues);
    // Another field name or an empty text leaves the form untouched and returns false; text that
    // yields no root element throws.
    if (KeyFields != FParamsXml || Text.empty())
        return false;
    const XmlElement Root = Xmlutils::LoadFromXML(Text);
    if (!Root)
        throw Exception("Параметры \"" + FParamsXml + "\" не являются документом XML");
    XMLToForm(Root);
    return true;
}

std::string TfrmBasicReferenceHandlerForm::GetFieldNames() {
    return {};
}

Variant TfrmBasicReferenceHandlerForm::GetFieldValues(const std::string& FieldNames) {
    // The name also becomes the root element's tag, so an empty one cannot be used.
    if (FParamsXml.empty() || FieldNames != FParamsXml)
        return Variant(std::string());
    const XmlElement Element = Xmlutils::CreateDocumentWithRoot(FParamsXml);
    FormToXML(Element);
    return Variant(Element.Xml());
}

void TfrmBasicReferenceHandlerForm::OkActionExecute(TObject*) {
    if (GetCurMode() == cmView || InputDisabled()) {
        CloseWith(mrCancel);
        return;
    }
    // The result is dropped: the call is made so that an exception from FormToXML stops the
    // closing with mrOk.
    GetFieldValues(FParamsXml);
    CloseWith(mrOk);
}
