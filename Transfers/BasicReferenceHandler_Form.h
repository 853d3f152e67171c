#pragma once
// TfrmBasicReferenceHandlerForm: a host document form that a dialog
// reference (TStdReference) runs as its dialog, and that answers the host's
// reference-handler calls so that its opener can hand it XML and read XML
// back through one field name (FParamsXml): Select(FParamsXml, text) fills
// the form from the text (XMLToForm), GetFieldValues(FParamsXml) is the XML
// text of an element of that name that FormToXML filled. The form has no
// record of its own on the server: OK hands the parameters to the opener
// and saves nothing.
//
// Owned by its reference object (made without owner); holds the object by
// plain reference.

#include "platform/host/Clientobj.h"
#include "platform/host/Stdobjectform.h"

#include <string>

class TfrmBasicReferenceHandlerForm : public TStdSimpleDocDBForm, public IReferenceHandler {
public:
    explicit TfrmBasicReferenceHandlerForm(TComponent* AOwner);
    ~TfrmBasicReferenceHandlerForm() override;
    std::string ClassName() const override { return "TfrmBasicReferenceHandlerForm"; }

    // ---- IReferenceHandler ----
    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool Value) override { FRefMultiSelect = Value; }
    bool Select() override { return true; }
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override;
    Variant GetFieldValues(const std::string& FieldNames) override;

    // aObjParams: the object's parameter text; its "PARAMS_XML" names the
    // exchange field.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams) override;

    // The confirmed parameters must be writable (FormToXML may refuse them).
    void OkActionExecute(TObject* Sender) override;

    const std::string& ParamsXml() const { return FParamsXml; }
    bool RefMultiSelect() const { return FRefMultiSelect; }

    TField* cds_Doc_ID;

protected:
    std::string FParamsXml;
    bool FRefMultiSelect = false;
};
