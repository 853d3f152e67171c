#pragma once
// TfrmCommonExcelAddRef: the base of the dialogs that describe one
// reference-data column of a calculation book. The dialog holds one unsaved
// record (CAPTION and what the derived dialog adds) and hands it to its opener
// as the column's parameter text, the REFSID, through the reference
// interface; it sends nothing to save. A column being changed arrives as the
// REFPARAMS parameter; the user's last choices are kept under the form's
// registry key otherwise.
//
// Also here: the pieces the dialogs share (the REFSID text, the numbered
// items of a drop-down list, the opening of a source list from a dialog).

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Created without owner by its dialog reference (TExcelAddRefReference),
// which owns it; controls and fields belong to the form. Reached by the
// reference through IReferenceHandler.
class TfrmCommonExcelAddRef : public TStdSimpleDocDBForm, public IReferenceHandler {
public:
    // CaptionSize: the characters CAPTION holds.
    explicit TfrmCommonExcelAddRef(TComponent* AOwner, int CaptionSize = 255);
    std::string ClassName() const override { return "TfrmCommonExcelAddRef"; }

    // ---- Host operations ----
    // The class name without its first letter, "_" and DOCUMENTCLASS_ID when given.
    std::string GetFormRegistryKey() const override;
    // The given column (REFPARAMS) instead of the user's saved choices.
    void LoadParams() override;
    // The saved filter controls ("Filter.<control>") and the caption's text.
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    // The required fields, the automatic caption, the record posted.
    void Validate() override;
    // DOCUMENTCLASS_ID and REFPARAMS, an empty record, then the host's Init
    // (which restores the parameters).
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    // Only the checks: the record leaves through the reference, not to the server.
    void Save() override;
    // The checks, then the dialog closes with OK; the reference raises the
    // result event.
    void OkActionExecute(TObject* Sender) override;

    // ---- The dialog's own operations ----
    // REFNAME of the column's parameter text.
    virtual std::string GetRefName() const = 0;
    // The caption the current choices make.
    virtual std::string GetAutoCaption();
    // The controls from the attributes of the column's REF element; the base
    // writes the automatic caption into CAPTION.
    virtual void ApplyRefParams(const XmlElement& RefElement);
    // Whether a control's value is saved with the user's choices.
    virtual bool NeedSaveFilterControl(TControl* Control);

    // ---- IReferenceHandler ----
    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool Value) override { FRefMultiSelect = Value; }
    bool Select() override { return true; }
    // "REFSID": the text is loaded into the record.
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override { return "REFSID"; }
    // "REFSID": the column's parameter text as one comma-text entry; null otherwise.
    Variant GetFieldValues(const std::string& FieldName) override;

    // ---- Handlers ----
    // A choice changed: the automatic caption follows.
    void OnFieldChanged(TObject* Sender);
    void edtCaptionEnter(TObject* Sender);
    // CAPTION takes the automatic caption unless the user wrote one.
    void UpdateAutoCaption();

    const std::string& RefParams() const { return FRefParams; }
    const std::string& DocumentClassId() const { return FDocumentClassId; }
    bool RefMultiSelect() const { return FRefMultiSelect; }
    const std::string& AutoCaption() const { return FAutoCaption; }

    TLabel* Label1;
    TTzDBEdit* edtCaption;
    TField* cds_Doc_CAPTION;

protected:
    // The record's CAPTION, the data set put into edit state first.
    void SetCaptionField(const std::string& Value);
    const std::string& EditCaptionText() const { return FEditCaptionText; }
    // The data set in edit state (a record is made when there is none).
    void EditRecord();
    // The parameter text of the opening: AParams when given, else the one
    // the reference handed over, else the object's.
    void TakeParamText(IClientObject* AObj, const std::string& AParams);
    // The caption saved with the user's choices is taken at once when it is
    // the automatic caption of the restored choices.
    void TakeSavedAutoCaption();
    // A date field of the record := Value; 0 empties it.
    void SetDateField(TField* Field, TDateTime Value);
    // Opens the list of class ClassName with the parameter text Params as a
    // window of its own, dropping a stale one the holder of the calculation
    // book keeps under ClassName + ":" + Params; "Объект не загружен" when
    // the host makes none.
    void OpenSourceList(const std::string& ListClassName, const std::string& Params);

private:
    std::string FRefParams;
    bool FRefMultiSelect = false;
    std::string FAutoCaption;
    std::string FEditCaptionText;
    std::string FDocumentClassId;
};

// The dialog reference of one source: owns the dialog it makes in
// InternalInit, which gets the object's parameter text and, for the
// dialogs shared by two classes, the document class before its Init.
template <class TForm, int DocClass = 0> class TExcelAddRefReference : public TStdReference {
public:
    void InternalInit() override {
        TStdReference::InternalInit();
        TForm* Dialog = CreateForm<TForm>();
        Dialog->SetParamText(Params());
        if constexpr (DocClass != 0)
            Dialog->SetDocClassID(DocClass);
        Dialog->Init("DELREF  ", ClientObject());
    }
};

namespace CommonExcelAddRef_Form {

// The column's parameter text of a record element: its attributes as
// Name=Value comma text (an empty value leaves the name out, a repeated name
// keeps its first place), then REFNAME.
std::string ColumnParamsText(const XmlElement& Record, const std::string& RefName);
// The REFSID field value: that text as the one entry of a comma text.
std::string RefSIDValue(const std::string& ColumnParams);
// The record element ("TEMP") of a parameter text: one attribute per
// Name=Value pair, split at the first "=".
XmlElement ParamsToElement(const std::string& ColumnParams);

// A date field as short date text; empty for no date (null or 0).
std::string DateFieldText(const TField* Field);
bool HasDate(const TField* Field);

// "1" or "0".
inline std::string Flag(bool Value) {
    return Value ? "1" : "0";
}
// A flag read back: "1", "True" and any non-zero number are true; what is
// no Boolean is false.
bool ReadFlag(const std::string& Text);

// The holder of the calculation book opened by DialogObj: the owner of the
// book's opener for the grant workstation, the indicator values and the
// template picker, else the owner's owner. Null where the chain ends.
IClientObject* SourceListHolder(IClientObject* DialogObj);

// The items of a drop-down list, each with a number the column stores.
// Refers to the list, which the form owns and which outlives it.
class TNumberedItems {
public:
    explicit TNumberedItems(TComboBox*& List) : FList(List) {}
    void Clear();
    void Add(const std::string& Text, int Number);
    // The number of the chosen item; Default when none is chosen.
    int Chosen(int Default = 0) const;
    bool HasChoice() const;
    // The first item numbered Number is chosen; none when there is none.
    void ChooseNumber(int Number);
    int Count() const { return static_cast<int>(FNumbers.size()); }

private:
    TComboBox*& FList;
    std::vector<int> FNumbers;
};

} // namespace CommonExcelAddRef_Form
