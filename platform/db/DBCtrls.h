#pragma once
// Data-aware controls: edits, memo, date and number edits, check box, combo
// box and the field label, each bound through a data link to a field of a
// data source's data set.
//
// A bound control shows its field's text whenever the record changes (the
// edit text while it has the focus, the display text otherwise). What the
// user enters first puts the data set into edit state (refused when that is
// not possible); it reaches the field when the record is updated: on leaving
// the control, or when the data set posts. A control is read-only when its
// own flag is set, or its field, data source or data set cannot be changed.

#include "platform/db/DB.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The link of one control to one field, by name (Field() finds it in the
// data set each time, so a control outlives the fields it names). Owned by
// its control.
class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    // The field of that name in the data set; null when there is none.
    TField* Field() const;
    // The field may be changed through this link: a data field (or lookup
    // field) that is not read-only, in an open data set, the link not
    // read-only.
    bool CanModify() const;

    // The control holds a change the field has not taken yet.
    bool IsModified() const { return FModified; }
    void Modified() { FModified = true; }
    // Shows the field again, dropping the control's change.
    void Reset();

    // The field's text is to be shown again (record changed, link activated).
    std::function<void()> OnDataChange;
    // The control's change is to be written into the field.
    std::function<void()> OnUpdateData;
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;
    std::function<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;
    void FocusControl(TField* Field) override;

private:
    void DataChange();

    std::string FFieldName;
    bool FModified = false;
};

// The data-aware part shared by the edit kinds (TDBEdit, TDBMemo,
// TDBDateEdit, TTzDBNumEdit). Base is the plain edit kind. Owns its data
// link; refers to its data source, which drops the link when it is freed.
template <class Base> class TDBEditControl : public Base {
public:
    explicit TDBEditControl(TComponent* AOwner);
    ~TDBEditControl() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& Value);
    TField* Field() const { return FDataLink->Field(); }

    // Read-only now: by its own flag, or because the field cannot be changed.
    bool ReadOnly() const;
    bool OwnReadOnly() const { return FOwnReadOnly; }
    void SetReadOnly(bool Value);
    // What the user may type; 0 takes a text field's size.
    void SetMaxLength(int Value);

    // The user types: refused as read-only as ReadOnly() says now.
    bool TypeByUser(const std::string& Value) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    // Shows the field (null without one) as the control's text.
    virtual void LoadFromField(TField* Field, bool Editing);
    // Writes the control's value into the field.
    virtual void SaveToField(TField* Field);
    bool AcceptTyped(const std::string& Value) override;
    void Change() override;
    TFieldDataLink& DataLink() const { return *FDataLink; }

private:
    void DataChange();
    void UpdateReadOnly();

    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FOwnReadOnly = false;
    int FOwnMaxLength = 0;
    bool FLoading = false;
};

extern template class TDBEditControl<TCustomEdit>;
extern template class TDBEditControl<TCustomMemo>;
extern template class TDBEditControl<TTzNumEdit>;

class TDBEdit : public TDBEditControl<TCustomEdit> {
public:
    explicit TDBEdit(TComponent* AOwner) : TDBEditControl<TCustomEdit>(AOwner) {}
    std::string ClassName() const override { return "TDBEdit"; }
};

// The component library's data-aware edit.
class TTzDBEdit : public TDBEdit {
public:
    explicit TTzDBEdit(TComponent* AOwner) : TDBEdit(AOwner) {}
    std::string ClassName() const override { return "TTzDBEdit"; }
};

class TDBMemo : public TDBEditControl<TCustomMemo> {
public:
    explicit TDBMemo(TComponent* AOwner) : TDBEditControl<TCustomMemo>(AOwner) {}
    std::string ClassName() const override { return "TDBMemo"; }
};

// The host's data-aware date edit: the date as short date text. Text that is
// not a date is refused when it reaches the field (EConvertError); an empty
// text clears the field.
class TDBDateEdit : public TDBEditControl<TCustomEdit> {
public:
    explicit TDBDateEdit(TComponent* AOwner) : TDBEditControl<TCustomEdit>(AOwner) {}
    std::string ClassName() const override { return "TDBDateEdit"; }

    // The text read as a date; 0 when it is none.
    TDateTime Date() const;
    void SetDate(TDateTime Value);

protected:
    void LoadFromField(TField* Field, bool Editing) override;
    void SaveToField(TField* Field) override;
};

// The component library's data-aware numeric edit: the field's value as
// Currency (a null value shows as 0).
class TTzDBNumEdit : public TDBEditControl<TTzNumEdit> {
public:
    explicit TTzDBNumEdit(TComponent* AOwner) : TDBEditControl<TTzNumEdit>(AOwner) {}
    std::string ClassName() const override { return "TTzDBNumEdit"; }

protected:
    void LoadFromField(TField* Field, bool Editing) override;
    void SaveToField(TField* Field) override;
};

// A data-aware check box. Checked when the field's value is one of the
// ";"-separated ValueChecked texts (ignoring case; a Boolean field: true),
// unchecked for ValueUnchecked; any other value, null included, shows
// grayed with AllowGrayed and unchecked without. Writing takes the first
// text of each list (a Boolean field takes true or false); grayed clears.
class TDBCheckBox : public TCustomCheckBox {
public:
    explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;
    std::string ClassName() const override { return "TDBCheckBox"; }

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& Value);
    TField* Field() const { return FDataLink->Field(); }
    const std::string& ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const std::string& Value);
    const std::string& ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const std::string& Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    void DoExit() override;

protected:
    // The user's click: refused while the field cannot be changed.
    void UserClick() override;

private:
    void DataChange();
    void UpdateData();

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::string FValueChecked = "True";
    std::string FValueUnchecked = "False";
    bool FReadOnly = false;
};

// A data-aware combo box: its text is the field's text; the user's choice or
// typing goes into the field as text.
class TDBComboBox : public TCustomComboBox {
public:
    explicit TDBComboBox(TComponent* AOwner);
    ~TDBComboBox() override;
    std::string ClassName() const override { return "TDBComboBox"; }

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& Value);
    TField* Field() const { return FDataLink->Field(); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    void DoExit() override;

protected:
    void Change() override;
    void Select() override;

private:
    void DataChange();
    void UserChanged();

    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FReadOnly = false;
    bool FLoading = false;
};

// A data-aware lookup box: its field (DataSource, DataField) holds a key of
// the list's records (ListSource's data set, KeyField); the box lists their
// ListField texts, in the list's order, and shows the one of the record
// whose key the field holds. The user's choice writes that record's key into
// the field (putting the record into edit state; refused while read-only).
// The items follow the list's records when they change.
class TDBLookupComboBox : public TCustomComboBox {
public:
    explicit TDBLookupComboBox(TComponent* AOwner);
    ~TDBLookupComboBox() override;
    std::string ClassName() const override { return "TDBLookupComboBox"; }

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& Value);
    TField* Field() const { return FDataLink->Field(); }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* Value);
    const std::string& KeyField() const { return FKeyField; }
    void SetKeyField(const std::string& Value);
    const std::string& ListField() const { return FListField; }
    void SetListField(const std::string& Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    // The key shown (Null for none); setting it without a field only shows
    // it, with a field writes the field as the user's choice does.
    Variant KeyValue() const;
    void SetKeyValue(const Variant& Value);
    // The list's records again (what a change of the list does).
    void RefreshList();

protected:
    void Select() override;

private:
    class TListLink;
    void DataChange();
    void ShowKey(const std::string& Key);

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TListLink> FListLink;
    std::string FKeyField;
    std::string FListField;
    std::vector<std::string> FKeys;
    std::string FKey;
    bool FHasKey = false;
    bool FReadOnly = false;
    bool FLoading = false;
    bool FListing = false;
};

// The component library's field label: its caption is the field's display
// label, taken again whenever the field or the data set's fields change (a
// caption set in code stays while there is no field).
class TTzFieldLabel : public TCustomLabel {
public:
    explicit TTzFieldLabel(TComponent* AOwner);
    ~TTzFieldLabel() override;
    std::string ClassName() const override { return "TTzFieldLabel"; }

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& Value);
    TField* Field() const { return FDataLink->Field(); }

private:
    void TakeLabel();

    std::unique_ptr<TFieldDataLink> FDataLink;
};
