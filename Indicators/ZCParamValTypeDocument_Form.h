#pragma once
// The editor of one indicator type: its name and description.

#include "platform/db/DBCtrls.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Stdobjectform.h"

#include <string>

// Owned by its document object. The record lives in the form's own store
// (CAPTION, DESCRIPTION, keyed by CAPTION); the type's identifier travels
// beside it: an existing type is saved under its own ID, a new one without.
class TfrmZCParamValTypeDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCParamValTypeDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCParamValTypeDocument"; }

    void FormCreate(TObject* Sender) override;
    // The mode's pattern with the type's name in place of %s.
    std::string GetFormCaption(const XmlElement& Element, int Mode) override;
    void FormToXML(const XmlElement& Element) override;
    // Opens for editing unless the opening asked to view only.
    void FormShow(TObject* Sender) override;

    TTzFieldLabel* lblCaption = nullptr;
    TTzDBEdit* edtCaption = nullptr;
    TTzFieldLabel* lblDescription = nullptr;
    TTzDBEdit* edtDescription = nullptr;
};

// Owns the editor it creates in InternalInit.
class TZCParamValTypeDocument : public TStdDocument {
public:
    void InternalInit() override;
};
