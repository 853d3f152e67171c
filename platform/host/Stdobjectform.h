#pragma once
// The document forms of the framework: TStdObjectForm (one record read from
// and saved to the server, its modes and captions), TStdDocumentForm (the
// document cycle with apply and the modified flag), TStdSimpleDocDBForm (the
// record in its own store and data set, fields as attributes) and
// TStdDocDBForm (a numbered document of a document class).

#include "platform/db/DB.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Stdcustomform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>
#include <vector>

// The modes of a document form.
inline constexpr int cmEdit = 0;
inline constexpr int cmInsert = 1;
inline constexpr int cmView = 2;

// One record of a server reference (the processor name, "ZC_FUND"). Owned as
// any framework form. The record travels as XML: Load reads it with the
// read request and hands its element to XMLToForm; FormToXML writes the form
// into an element named by the processor; Save validates, writes and sends
// the perform request, and reads the new ID and VERSION from the reply.
// OkActionExecute saves, raises the result event (code 0) and closes; an
// error it raises stops it and reaches the user through the application.
//
// New or not: a form is new until a record is loaded, and again when the
// opening's "DocAction" is "Insert" or "InsertCopy" (a copy keeps the loaded
// values but is saved with an empty ID). "DocAction" "View" is the view mode.
class TStdObjectForm : public TStdCustomForm {
public:
    explicit TStdObjectForm(TComponent* AOwner);
    std::string ClassName() const override { return "TStdObjectForm"; }

    // The processor, the host object and the parameter text of the opening
    // (the object's own when empty); restores the user's parameters and
    // takes the mode from "DocAction".
    virtual void Init(const std::string& AProcessorName, IClientObject* AObj,
                      const std::string& AParams = std::string());

    const std::string& ProcessorName() const { return FProcessorName; }
    // The record's identifier; 0 while the form is new.
    int64_t ID() const { return GetIsNew() ? 0 : FID; }
    int64_t Version() const { return FVersion; }
    // "DocAction" of the opening ("View", "Insert", "InsertCopy"; empty: edit).
    std::string DocAction() const { return GetFormParamValue("DocAction"); }

    // ---- The record ----
    // Reads record ID through the server; LoadedVersion is its VERSION.
    virtual void Load(int64_t AID, int64_t AVersion, int64_t& LoadedVersion);
    virtual bool GetIsNew() const { return FIsNew; }
    virtual void XMLToForm(const XmlElement& Element);
    virtual void FormToXML(const XmlElement& Element);
    // Raises when the record may not be saved.
    virtual void Validate() {}
    // Values of a new record.
    virtual void SetDefaultValues() {}
    // Validate, FormToXML, the perform request; the reply's ID and VERSION
    // become the record's.
    virtual void Save();
    // The record as FormToXML writes it, in an element named by the processor
    // (the document element of a new document).
    XmlElement GetXMLElement();
    std::string GetXMLData();
    // The text's root becomes the record (XMLToForm), "DocAction" of the
    // opening put on it when it has none. Empty text starts a new record.
    void SetXMLData(const std::string& Text);
    // The element last handed to XMLToForm by Load or SetXMLData.
    const XmlElement& RecordElement() const { return FRecordElement; }
    // True once the record was saved (OK or apply) since the opening.
    bool Saved() const { return FSaved; }

    // ---- Modes and captions ----
    int GetCurMode() const { return FCurMode; }
    // The view mode makes the input read-only; the others enable it.
    virtual void SetCurMode(int Mode);
    void SetNewCaption(const std::string& Value) { FNewCaption = Value; }
    void SetEditCaption(const std::string& Value) { FEditCaption = Value; }
    void SetViewCaption(const std::string& Value) { FViewCaption = Value; }
    const std::string& NewCaption() const { return FNewCaption; }
    const std::string& EditCaption() const { return FEditCaption; }
    const std::string& ViewCaption() const { return FViewCaption; }
    // The caption pattern of the mode (new for a new record); the form's
    // caption when the pattern is empty. Overrides fill it from Element (may be null).
    virtual std::string GetFormCaption(const XmlElement& Element, int Mode);
    // Caption := GetFormCaption of the current record and mode.
    void UpdateFormCaption();
    // Every input control read-only, OK disabled; the mode stays.
    void DisableInput();
    // A control the modes leave as it is (an edit the form keeps read-only, say).
    void AddIgnoreEditor(TControl* Control);
    bool InputDisabled() const { return FInputDisabled; }
    bool GetIsModified() const { return FModified; }
    void SetIsModified(bool Value) { FModified = Value; }

    // ---- Actions ----
    virtual void OkActionExecute(TObject* Sender);
    virtual void OkActionUpdate(TObject* Sender);
    virtual void CancelActionExecute(TObject* Sender);

    TActionList* ActionList;
    TAction* OKAction;
    TAction* CancelAction;
    TPanel* pnlButtons;
    TButton* btnOK;
    TButton* btnCancel;

protected:
    // Input controls (edits, boxes, pickers) become read-only or not; the
    // buttons panel stays as it is, and controls read-only by design stay so.
    virtual void ApplyReadOnly(bool ReadOnly);
    // Closes the form: the modal result when modal, Close otherwise.
    void CloseWith(TModalResult Result);
    void SetSaved(bool Value) { FSaved = Value; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ApplyDocAction(const XmlElement& Element);

    std::string FProcessorName;
    int64_t FID = 0;
    int64_t FVersion = 0;
    bool FIsNew = true;
    bool FSaved = false;
    bool FModified = false;
    bool FInputDisabled = false;
    bool FReadOnlyApplied = false;
    // The controls the read-only state changed, to give back when it ends.
    std::vector<TControl*> FMadeReadOnly;
    std::vector<TControl*> FIgnoredEditors;
    int FCurMode = cmEdit;
    std::string FNewCaption;
    std::string FEditCaption;
    std::string FViewCaption;
    XmlElement FRecordElement;
};

// The document cycle: Apply saves without closing; the modified flag.
class TStdDocumentForm : public TStdObjectForm {
public:
    explicit TStdDocumentForm(TComponent* AOwner);
    std::string ClassName() const override { return "TStdDocumentForm"; }

    virtual void ApplyActionExecute(TObject* Sender);
    // 1 during an ordinary close; 0 keeps the changes when the form closes.
    int CloseMode() const { return FCloseMode; }
    void SetCloseMode(int Value) { FCloseMode = Value; }

    TAction* ApplyAction;

private:
    int FCloseMode = 1;
};

// The record in the form's own store str_Doc (one row) and data set cds_Doc
// (component "cds_Doc_", fields "cds_Doc_<FIELD>") shown through ds_Doc. The
// store's field definitions are the record's fields in order: XMLToForm
// takes the element's attributes into the row, FormToXML writes every field
// as an attribute in that order (empty for null, ID empty when new).
// Validate is the data set's required-field check.
class TStdSimpleDocDBForm : public TStdDocumentForm {
public:
    explicit TStdSimpleDocDBForm(TComponent* AOwner);
    ~TStdSimpleDocDBForm() override;
    std::string ClassName() const override { return "TStdSimpleDocDBForm"; }

    // A record field: a store field definition and a data-set field owned by
    // the form, labelled DisplayLabel.
    TField* AddDocField(TFieldType DataType, const std::string& FieldName, int Size = 0,
                        bool Required = false, const std::string& DisplayLabel = std::string());

    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // The first required data field that is empty raises EDatabaseError
    // "Поле "<DisplayLabel>" должно быть заполнено".
    void Validate() override;
    // An empty record.
    void SetDefaultValues() override;
    // Also takes the reply's ID and VERSION into the record.
    void Save() override;

    TNDataStore* str_Doc;
    TNDataSet* cds_Doc;
    TDataSource* ds_Doc;

protected:
    // Opens the data set on the store's one row.
    void OpenRecord();
};

// A numbered document of a document class (the number of the class the
// document list creates) with its processing status: the record's
// DISPSTATUS_ID, shown as the caption of StatusAction (the status's CAPTION
// in the planning data module's statuses, set when a record is read).
//
// A copy (the opening's or the record's "DocAction" is "InsertCopy") is a new
// document that starts from the copied one's values. AfterEnabledChange runs
// after every change of mode, once the input is enabled or read-only.
class TStdDocDBForm : public TStdSimpleDocDBForm {
public:
    explicit TStdDocDBForm(TComponent* AOwner);
    std::string ClassName() const override { return "TStdDocDBForm"; }

    using TStdSimpleDocDBForm::Init;
    // Init of the processor and object, then the document class.
    virtual void Init(const std::string& AProcessorName, IClientObject* AObj, int ClassNum);

    int DocumentClass() const { return FDocumentClass; }
    // The record's DISPSTATUS_ID; 0 without one.
    int64_t DispStatus() const;
    bool CopyFlag() const;

    void XMLToForm(const XmlElement& Element) override;
    void SetCurMode(int Mode) override;
    virtual void AfterEnabledChange() {}

    // The control that shows the document's description (DESCRIPTION); none by default.
    TWinControl* DescriptionControl() const { return FDescriptionControl; }
    void SetDescriptionControl(TWinControl* Value) { FDescriptionControl = Value; }

    TAction* StatusAction;

private:
    int FDocumentClass = 0;
    TWinControl* FDescriptionControl = nullptr;
};
