#pragma once
// The editor of one indicator group: its caption, under the group it was
// made in (shown, not changed here).

#include "platform/db/DBCtrls.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

// Owned by its document object. The record (ID, VERSION, CAPTION,
// PARENT_ID) lives in the form's own store; PARENT_ID is written back as read.
class TfrmZCSrcRefKindDocument : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCSrcRefKindDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSrcRefKindDocument"; }

    void FormCreate(TObject* Sender) override;
    std::string GetFormCaption(const XmlElement& Element, int Mode) override;
    // Also shows the parent group.
    void XMLToForm(const XmlElement& Element) override;
    // Raises "Не задан показатель" for a group without a caption.
    void Validate() override;

    TLabel* lblParent = nullptr;
    TReferenceEdit* edtParent = nullptr;
    TTzFieldLabel* lblCAPTION = nullptr;
    TTzDBEdit* edtCaption = nullptr;
};

// Owns the editor it creates in InternalInit.
class TZCSrcRefKindDocument : public TStdDocument {
public:
    void InternalInit() override;
};
