#pragma once
// Reference edits: an edit box that keeps the key of records chosen in a
// picker of a server reference (opened through the host object model) and
// shows a result field of them. TDBReferenceEdit keeps the key in a
// data-set field.

#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <memory>
#include <string>

// LookupResult is the key on its way: into the edit (ToReference false, from
// the picker's result) or to the picker (ToReference true, before it opens).
// A handler may change it.
using TRefToEditEvent = std::function<void(TObject* Sender, Variant& LookupResult, bool ToReference)>;

// Owned by its form. Holds its host object by plain reference (the form's
// object outlives the form). The picker is the host object's child named
// ChildName(), of class RefName(), made with ReferenceParams() as its
// parameter text; a picker that closed without a choice is released. The
// result reaches the edit through the form's NotifyEvent (TStdCustomForm
// passes host events to the reference edits on it): the host object's own
// form, or a dialog running modally whose GetObj() is that object.
//
// Value is the key: null, or the chosen identifiers as comma text. Setting it
// in code looks up the result text through the picker object's store when it
// has one (a list picker; the picker object is made for it when the kernel
// serves the reference, and not shown), else shows the key itself when key
// and result field are the same; OnChange follows a change of the value. A choice in the
// picker also fires OnClick, then OnCloseOK. ReadOnly or disabled edits open
// nothing. A picker shown modally (ModalPicker) hands its choice over at once.
class TCustomReferenceEdit : public TCustomEdit {
public:
    explicit TCustomReferenceEdit(TComponent* AOwner);
    ~TCustomReferenceEdit() override;
    std::string ClassName() const override { return "TCustomReferenceEdit"; }

    void SetRefParams(IClientObject* AObj, const std::string& ARefName,
                      const std::string& AKeyFieldName, const std::string& AResultFieldName,
                      const std::string& AReferenceParams = std::string());
    IClientObject* Obj() const { return FObj; }
    void SetObj(IClientObject* Value) { FObj = Value; }
    const std::string& RefName() const { return FRefName; }
    void SetRefName(const std::string& Value) { FRefName = Value; }
    const std::string& KeyFieldName() const { return FKeyFieldName; }
    void SetKeyFieldName(const std::string& Value) { FKeyFieldName = Value; }
    const std::string& ResultFieldName() const { return FResultFieldName; }
    void SetResultFieldName(const std::string& Value) { FResultFieldName = Value; }
    // The picker's parameter text ("MULTISELECT=1", ...).
    const std::string& ReferenceParams() const { return FReferenceParams; }
    void SetReferenceParams(const std::string& Value) { FReferenceParams = Value; }
    // How the picker is shown: false (the default) hands it to the host,
    // whose result event brings the choice later; true asks it at once
    // (Select), and the choice is in the edit when the edit button's click
    // returns: what the edit of a modal dialog needs, whose user works the
    // picker within the dialog's own turn.
    bool ModalPicker() const { return FModalPicker; }
    void SetModalPicker(bool Value) { FModalPicker = Value; }

    const Variant& Value() const { return FValue; }
    virtual void SetValue(const Variant& AValue);
    void SetIntValue(int64_t AValue) { SetValue(Variant(AValue)); }
    // Value as text; empty for null.
    std::string ValueText() const;
    bool IsEmpty() const;
    // Null value and empty text.
    void Clear();

    // The name of the picker among the host object's children:
    // "refedit_" + name + "_" + reference; an edit of a named frame puts the
    // frame's name before its own.
    std::string ChildName() const;
    // Opens the picker (what the edit button does): OnEditButtonClick first,
    // then the picker is shown.
    virtual void EditButtonClick();
    // The user presses the edit button (EInvalidOperation when the edit cannot be reached).
    void EditButtonClickByUser();
    // Takes the picker's result when Sender is this edit's picker and the
    // code is a result; true when it did.
    virtual bool ReferenceNotify(IClientObject* Sender, int EventCode);

    TNotifyEvent OnEditButtonClick;
    TNotifyEvent OnCloseOK;
    TRefToEditEvent OnRefToEdit;

protected:
    // A choice arrived: the new value and its text.
    virtual void ChoiceMade(const Variant& AValue, const std::string& AText);
    // The result text of a value set in code.
    std::string LookupText(const Variant& AValue);
    // The picker child, made when absent.
    ComPtr<IReference> Picker(bool Create);
    void SetValueAndText(const Variant& AValue, const std::string& AText);

private:
    IClientObject* FObj = nullptr;
    std::string FRefName;
    std::string FKeyFieldName;
    std::string FResultFieldName;
    std::string FReferenceParams;
    bool FModalPicker = false;
    Variant FValue = Variant::MakeNull();
};

class TReferenceEdit : public TCustomReferenceEdit {
public:
    explicit TReferenceEdit(TComponent* AOwner) : TCustomReferenceEdit(AOwner) {}
    std::string ClassName() const override { return "TReferenceEdit"; }
};

// A reference edit over a field of a data set's current record: the field's
// value is the key; a choice puts the data set into edit state and sets the field.
class TDBReferenceEdit : public TCustomReferenceEdit {
public:
    explicit TDBReferenceEdit(TComponent* AOwner);
    ~TDBReferenceEdit() override;
    std::string ClassName() const override { return "TDBReferenceEdit"; }

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataField; }
    void SetDataField(const std::string& Value);
    // The bound field of the open data set, or null.
    TField* Field() const;

protected:
    void ChoiceMade(const Variant& AValue, const std::string& AText) override;

private:
    class TLink;
    friend class TLink;
    void LoadFromField();

    std::string FDataField;
    std::unique_ptr<TLink> FLink;
    bool FWriting = false;
};

namespace Referenceedit {

// Every reference edit Owner owns itself (not those of its frames) takes Obj
// as its host object: what a form's Init does once it knows its object.
void SetObjOfEdits(TComponent* Owner, IClientObject* Obj);

} // namespace Referenceedit
