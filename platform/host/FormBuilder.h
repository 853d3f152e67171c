#pragma once
// The form builder: a form describes its controls once, as a short table of
// rows, and its rules use the typed handles the rows fill.
//
//   TFormBuilder B(this, this, ds_Doc);
//   B.Rows({
//       {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION",
//        .At = {8, 24, 504}, .Label = lblCaption, .Anchors = AnchorsLTR},
//       {.Control = edtLawAct, .Name = "edtLawAct", .Field = "PL_LAWACT_ID",
//        .At = {8, 112, 504}, .Label = lblLawAct, .Picker = {"PL_LAWACT"}},
//       {.Control = chkCopy, .Name = "chkCopy", .Caption = "Копировать", .At = {16, 186, 240}},
//   });
//
// The handle's class is the control's kind: a TTzDBEdit member makes a
// data-aware edit bound to .Field, a TDBReferenceEdit a picker edit over the
// field, a TComboBox a choice among .Items, a TCheckBox with .Attribute a
// flag of the record (see TRecordFlags), a grid the builder's data set. A row names the control, puts it on
// the builder's parent, sets caption, bounds, anchors and what its kind
// takes, and makes the label that names it: a TTzFieldLabel shows the
// field's display label, a TLabel .LabelCaption.
//
// Everything made belongs to the builder's owner (the form or frame), which
// frees it; the builder keeps nothing and may go once the rows are made.

#include "platform/db/DB.h"
#include "platform/host/Referenceedit.h"
#include "platform/rtl/Currency.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The anchors of a control that grows with its parent's width.
inline const TAnchors AnchorsLTR{akLeft, akTop, akRight};
// ... and with its height.
inline const TAnchors AnchorsAll{akLeft, akTop, akRight, akBottom};

// A place on the parent. A width or height of 0 keeps the control's own; all
// zeros, where a place may be left out, is "the default place".
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool IsDefault() const { return Left == 0 && Top == 0 && Width == 0 && Height == 0; }
};

// What a reference edit opens: the picker's reference, the key kept and the
// field shown, the picker's parameter text ("MULTISELECT=1").
struct TPickerSpec {
    std::string RefName{};
    std::string KeyField = "ID";
    std::string ResultField = "CAPTION";
    std::string Params{};
};

// Check boxes that stand for flags of the record: an attribute "1" checks
// its box, anything else clears it; written back as "1" or "0". Read and
// written in the order the boxes were added (setting a box runs its click
// handler, so the order is part of the form). The boxes belong to the form,
// which also holds this table.
class TRecordFlags {
public:
    void Add(TCustomCheckBox* Box, std::string Attribute);
    void ReadFrom(const XmlElement& Record) const;
    void WriteTo(const XmlElement& Record) const;
    bool Empty() const { return FItems.empty(); }

private:
    std::vector<std::pair<TCustomCheckBox*, std::string>> FItems;
};

class TFormBuilder;
struct TControlRow;

// The handle a row fills: a pointer of the control's own class (a form's
// member, usually), whose class is the class the row makes. Refers to the
// pointer, so it is used while the row is: in the table it stands in.
class TControlSlot {
public:
    TControlSlot() = default;
    template <class T>
        requires std::derived_from<T, TControl>
    TControlSlot(T*& Handle);
    // A control of class T that no handle keeps (a plain label, say).
    template <class T>
        requires std::derived_from<T, TControl>
    static TControlSlot Of();
    // A control of class T kept by a handle of a base class (a frame of the
    // form's own kind in a Tfr_List member).
    template <class T, class Base>
        requires std::derived_from<T, Base> && std::derived_from<Base, TControl>
    static TControlSlot Of(Base*& Handle);

    explicit operator bool() const { return static_cast<bool>(FPlace); }
    TControl* Place(TFormBuilder& Builder, const TControlRow& Row) const {
        return FPlace(Builder, Row);
    }

private:
    using TPlace = std::function<TControl*(TFormBuilder&, const TControlRow&)>;
    explicit TControlSlot(TPlace Place) : FPlace(std::move(Place)) {}
    TPlace FPlace;
};

// One control of a form. Only .Control and .Name are needed; the rest is
// what the kind takes (ignored by the kinds that take nothing of it). Rows
// name their members in the order they are declared here.
struct TControlRow {
    TControlSlot Control{};
    std::string Name{};
    // Labels, check boxes, buttons, group boxes, panels, pages.
    std::string Caption{};
    // The field a data-aware control shows (a field label names it too).
    std::string Field{};
    TBounds At{};
    // The label that names the control, made just before it: a TTzFieldLabel
    // (the field's display label) or a TLabel (LabelCaption).
    TControlSlot Label{};
    // "lbl" and the control's name after its first three letters when empty.
    std::string LabelName{};
    std::string LabelCaption{};
    // Default: where the builder puts labels (see LabelsAbove, LabelsBeside).
    TBounds LabelAt{};
    // Empty keeps the default (left and top).
    TAnchors Anchors{};
    TAlign Align = alNone;
    // Combo boxes (a drop-down list, the first item chosen) and radio groups.
    std::vector<std::string> Items{};
    TPickerSpec Picker{};
    // Masked edits.
    std::string Mask{};
    // Edits: what the user may type (0: no limit, or a text field's size).
    int MaxLength = 0;
    // Number edits: whole numbers only; the bounds (equal bounds: none).
    bool Integer = false;
    Currency MinValue{};
    Currency MaxValue{};
    // Edits shown only: read-only, on the button face; grids: read-only.
    bool ReadOnly = false;
    // Check boxes: the record attribute the box stands for (TFormBuilder::Flags).
    std::string Attribute{};
    bool Visible = true;
    // Labels: a caption of several lines in a fixed size.
    bool WordWrap = false;
    TAlignment Alignment = taLeftJustify;
    bool Bold = false;
    std::string Hint{};
    TNotifyEvent OnClick{};
    TNotifyEvent OnChange{};
};

// An action of an action list.
struct TActionRow {
    std::string Name{};
    std::string Caption{};
    std::string Hint{};
    TNotifyEvent OnExecute{};
    TNotifyEvent OnUpdate{};
};

// An item of a pop-up menu: a caption of its own or its action's.
struct TMenuRow {
    TMenuItem** Handle = nullptr;
    std::string Name{};
    std::string Caption{};
    TBasicAction* Action = nullptr;
    TNotifyEvent OnClick{};
    bool Default = false;
};

// Makes the controls of one owner on one parent (see the top of this file).
// Holds its owner, parent, data source and flags table by plain reference:
// they outlive it.
class TFormBuilder {
public:
    // Parent null: the owner, which then must be a control.
    TFormBuilder(TComponent* Owner, TWinControl* Parent, TDataSource* Source = nullptr);

    // The same owner, source and settings on another parent.
    TFormBuilder On(TWinControl* Parent) const;
    // Labels go 16 pixels above their control, Width wide (the default, 200).
    TFormBuilder& LabelsAbove(int Width = 200);
    // Labels go on the control's row, Offset pixels left of it, Width wide.
    TFormBuilder& LabelsBeside(int Offset, int Width);
    // Check boxes with an Attribute join Flags.
    TFormBuilder& Flags(TRecordFlags& Flags);

    // Each row's control, in order.
    void Rows(std::initializer_list<TControlRow> Rows);
    // One row's control of class T.
    template <class T>
        requires std::derived_from<T, TControl>
    T* Add(const TControlRow& Row);

    // An action of List, owned by the owner.
    TAction* AddAction(TActionList* List, const TActionRow& Row);
    // A pop-up menu named Name with its items in order.
    TPopupMenu* AddMenu(const std::string& Name, std::initializer_list<TMenuRow> Items);

    TComponent* Owner() const { return FOwner; }
    TWinControl* Parent() const { return FParent; }
    TDataSource* Source() const { return FSource; }

private:
    // What every kind takes, in the order a designer's form sets it.
    void Prepare(TControl& Control, const TControlRow& Row);
    TControl* MakeLabel(const TControlRow& Row);
    void FinishLabel(TControl* Label, TControl& Control, const TControlRow& Row);
    void AddFlag(TCustomCheckBox& Box, const TControlRow& Row);
    static void FillItems(TStrings& Items, const TControlRow& Row);

    TComponent* FOwner;
    TWinControl* FParent;
    TDataSource* FSource;
    TRecordFlags* FFlags = nullptr;
    // Beside: the label's distance left of its control; above: 0.
    int FLabelOffset = 0;
    int FLabelWidth = 200;
    bool FLabelsBeside = false;
};

// ---- Templates ----

template <class T>
    requires std::derived_from<T, TControl>
TControlSlot::TControlSlot(T*& Handle)
    : FPlace([&Handle](TFormBuilder& Builder, const TControlRow& Row) -> TControl* {
          Handle = Builder.Add<T>(Row);
          return Handle;
      }) {}

template <class T>
    requires std::derived_from<T, TControl>
TControlSlot TControlSlot::Of() {
    return TControlSlot(TPlace([](TFormBuilder& Builder, const TControlRow& Row) -> TControl* {
        return Builder.Add<T>(Row);
    }));
}

template <class T, class Base>
    requires std::derived_from<T, Base> && std::derived_from<Base, TControl>
TControlSlot TControlSlot::Of(Base*& Handle) {
    return TControlSlot(TPlace([&Handle](TFormBuilder& Builder, const TControlRow& Row) -> TControl* {
        Handle = Builder.Add<T>(Row);
        return Handle;
    }));
}

template <class T>
    requires std::derived_from<T, TControl>
T* TFormBuilder::Add(const TControlRow& Row) {
    TControl* Label = MakeLabel(Row);
    T* Control = NewControl<T>(FOwner);
    if constexpr (std::derived_from<T, TCustomComboBox>)
        Control->SetStyle(csDropDownList);
    Prepare(*Control, Row);
    if constexpr (std::derived_from<T, TCustomComboBox>) {
        FillItems(*Control->Items(), Row);
        if (!Row.Items.empty())
            Control->SetItemIndex(0);
    }
    if constexpr (std::derived_from<T, TRadioGroup>)
        FillItems(*Control->Items(), Row);
    if constexpr (std::derived_from<T, TCustomMaskEdit>)
        if (!Row.Mask.empty())
            Control->SetEditMask(Row.Mask);
    if constexpr (std::derived_from<T, TTzNumEdit>) {
        if (Row.Integer)
            Control->SetNumType(ntInteger);
        if (Row.MinValue != Currency() || Row.MaxValue != Currency()) {
            Control->SetMinValue(Row.MinValue);
            Control->SetMaxValue(Row.MaxValue);
        }
    }
    if constexpr (std::derived_from<T, TCustomReferenceEdit>)
        if (!Row.Picker.RefName.empty())
            Control->SetRefParams(nullptr, Row.Picker.RefName, Row.Picker.KeyField,
                                  Row.Picker.ResultField, Row.Picker.Params);
    if constexpr (requires(T& C, TDataSource* S, const std::string& F) {
                      C.SetDataSource(S);
                      C.SetDataField(F);
                  }) {
        if (!Row.Field.empty()) {
            Control->SetDataSource(FSource);
            Control->SetDataField(Row.Field);
        }
    } else if constexpr (requires(T& C, TDataSource* S) { C.SetDataSource(S); }) {
        // A grid shows the builder's data set whole.
        if (FSource != nullptr)
            Control->SetDataSource(FSource);
    }
    if constexpr (std::derived_from<T, TCustomEdit>) {
        if (Row.MaxLength > 0)
            Control->SetMaxLength(Row.MaxLength);
        if (Row.ReadOnly) {
            Control->SetReadOnly(true);
            Control->SetColor(clBtnFace);
        }
    } else if constexpr (requires(T& C) { C.SetReadOnly(true); }) {
        if (Row.ReadOnly)
            Control->SetReadOnly(true);
    }
    if constexpr (std::derived_from<T, TCustomCheckBox>)
        AddFlag(*Control, Row);
    if constexpr (requires(T& C) { C.OnChange = TNotifyEvent(); })
        if (Row.OnChange)
            Control->OnChange = Row.OnChange;
    FinishLabel(Label, *Control, Row);
    return Control;
}
