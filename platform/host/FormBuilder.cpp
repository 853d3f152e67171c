/*
 * Each row passes through its slot's stored function into Add, which makes the label first, then
 * the control, and links the two at the end. Prepare applies what the kinds share, and Add itself
 * applies what only the control's class takes. Label placement and the flags table are settings of
 * the builder, so they must be chosen before the rows that depend on them. The flags table
 * gathered on the way later copies check box states from and to the record.
 */
#include "platform/host/FormBuilder.h"

#include "platform/rtl/Exceptions.h"
#include "platform/sys/Utils.h"

// ---- TRecordFlags ----

void TRecordFlags::Add(TCustomCheckBox* Box, std::string Attribute) {
    FItems.emplace_back(Box, std::move(Attribute));
}

void TRecordFlags::ReadFrom(const XmlElement& Record) const {
    for (const auto& [Box, Attribute] : FItems)
        Box->SetChecked(Record.GetAttribute(Attribute) == "1");
}

void TRecordFlags::WriteTo(const XmlElement& Record) const {
    for (const auto& [Box, Attribute] : FItems)
        Record.SetAttribute(Attribute, Utils::BoolTo01Str(Box->Checked()));
}

// ---- TFormBuilder ----

TFormBuilder::TFormBuilder(TComponent* Owner, TWinControl* Parent, TDataSource* Source)
    : FOwner(Owner), FParent(Parent != nullptr ? Parent : dynamic_cast<TWinControl*>(Owner)),
      FSource(Source) {
    // Reached when Parent is null and the owner is null or no TWinControl, since the cast gives
    // null for both.
    if (FParent == nullptr)
        throw EInvalidOperation("Конструктор формы: нет родителя для элементов");
}

TFormBuilder TFormBuilder::On(TWinControl* Parent) const {
    // The copy also points to the same flags table, so boxes made through either builder join one
    // list. Label settings changed later on one do not reach the other.
    TFormBuilder Other = *this;
    Other.FParent = Parent;
    return Other;
}

TFormBuilder& TFormBuilder::LabelsAbove(int Width) {
    FLabelsBeside = false;
    FLabelOffset = 0;
    FLabelWidth = Width;
    return *this;
}

TFormBuilder& TFormBuilder::LabelsBeside(int Offset, int Width) {
    FLabelsBeside = true;
    FLabelOffset = Offset;
    FLabelWidth = Width;
    return *this;
}

TFormBuilder& TFormBuilder::Flags(TRecordFlags& Flags) {
    FFlags = &Flags;
    return *this;
}

void TFormBuilder::Rows(std::initializer_list<TControlRow> Rows) {
    for (const TControlRow& Row : Rows) {
        // The throw stops the table here; controls of earlier rows are already made and stay with
        // the owner.
        if (!Row.Control)
            throw EInvalidOperation("Конструктор формы: строка \"" + Row.Name + "\" без элемента");
        Row.Control.Place(*this, Row);
    }
}

void TFormBuilder::Prepare(TControl& Control, const TControlRow& Row) {
    if (!Row.Name.empty())
        Control.SetName(Row.Name);
    auto* Label = dynamic_cast<TCustomLabel*>(&Control);
    // Auto-sizing goes off before the caption and bounds arrive, so the label keeps the row's size
    // and wraps inside it.
    if (Label != nullptr && Row.WordWrap) {
        Label->SetAutoSize(false);
        Label->SetWordWrap(true);
    }
    if (Label != nullptr && Row.Alignment != taLeftJustify)
        Label->SetAlignment(Row.Alignment);
    Control.SetParent(FParent);
    if (!Row.Caption.empty())
        Control.SetCaption(Row.Caption);
    // For example, {8, 112, 504} moves the control and sets its width, while the missing height is
    // 0 and keeps the control's own.
    if (!Row.At.IsDefault())
        Control.SetBounds(Row.At.Left, Row.At.Top,
                          Row.At.Width > 0 ? Row.At.Width : Control.Width(),
                          Row.At.Height > 0 ? Row.At.Height : Control.Height());
    if (!Row.Anchors.Empty())
        Control.SetAnchors(Row.Anchors);
    if (Row.Align != alNone)
        Control.SetAlign(Row.Align);
    if (Row.Bold)
        Control.Font()->SetStyle(Control.Font()->Style() + fsBold);
    if (!Row.Hint.empty())
        Control.SetHint(Row.Hint);
    if (!Row.Visible)
        Control.SetVisible(false);
    if (Row.OnClick)
        Control.OnClick = Row.OnClick;
}

TControl* TFormBuilder::MakeLabel(const TControlRow& Row) {
    if (!Row.Label)
        return nullptr;
    TControlRow Label;
    Label.Name = Row.LabelName;
    // "edtCaption" gives "lblCaption"; a name of three letters or fewer is kept whole, so "edt"
    // gives "lbledt".
    if (Label.Name.empty())
        Label.Name = "lbl" + (Row.Name.size() > 3 ? Row.Name.substr(3) : Row.Name);
    Label.Caption = Row.LabelCaption;
    Label.Field = Row.Field;
    // With LabelsBeside(96, 90), a control at {104, 36} gets its label at {8, 40}; with
    // LabelsAbove, one at {8, 24} gets it at {8, 8}. An explicit LabelAt beats both.
    if (!Row.LabelAt.IsDefault())
        Label.At = Row.LabelAt;
    else if (FLabelsBeside)
        Label.At = {Row.At.Left - FLabelOffset, Row.At.Top + 4, FLabelWidth, 0};
    else
        Label.At = {Row.At.Left, Row.At.Top - 16, FLabelWidth, 0};
    // This re-enters Add with a row that has no Label of its own, so the nested MakeLabel returns
    // null and the recursion ends.
    return Row.Label.Place(*this, Label);
}

void TFormBuilder::FinishLabel(TControl* Label, TControl& Control, const TControlRow&) {
    auto* Named = dynamic_cast<TCustomLabel*>(Label);
    auto* Focus = dynamic_cast<TWinControl*>(&Control);
    // A null label, or a control that cannot take focus, simply leaves no link.
    if (Named != nullptr && Focus != nullptr)
        Named->SetFocusControl(Focus);
}

void TFormBuilder::AddFlag(TCustomCheckBox& Box, const TControlRow& Row) {
    if (Row.Attribute.empty())
        return;
    // Flags must be called before a row with an Attribute; a box without one never needs the
    // table.
    if (FFlags == nullptr)
        throw EInvalidOperation("Конструктор формы: флажок \"" + Row.Name +
                                "\" записи без таблицы флажков");
    FFlags->Add(&Box, Row.Attribute);
}

void TFormBuilder::FillItems(TStrings& Items, const TControlRow& Row) {
    for (const std::string& Item : Row.Items)
        Items.Add(Item);
}

TAction* TFormBuilder::AddAction(TActionList* List, const TActionRow& Row) {
    auto* Action = NewComponent<TAction>(FOwner);
    Action->SetName(Row.Name);
    Action->SetCaption(Row.Caption);
    if (!Row.Hint.empty())
        Action->SetHint(Row.Hint);
    Action->SetActionList(List);
    if (Row.OnExecute)
        Action->OnExecute = Row.OnExecute;
    if (Row.OnUpdate)
        Action->OnUpdate = Row.OnUpdate;
    return Action;
}

TPopupMenu* TFormBuilder::AddMenu(const std::string& Name, std::initializer_list<TMenuRow> Items) {
    auto* Menu = NewComponent<TPopupMenu>(FOwner);
    Menu->SetName(Name);
    for (const TMenuRow& Row : Items) {
        auto* Item = NewComponent<TMenuItem>(FOwner);
        Item->SetName(Row.Name);
        if (!Row.Caption.empty())
            Item->SetCaption(Row.Caption);
        if (Row.Action != nullptr)
            Item->SetAction(Row.Action);
        // Assigned after the action, so a row that gives both ends up with its own handler.
        if (Row.OnClick)
            Item->OnClick = Row.OnClick;
        Menu->Items()->Add(Item);
        // The item joins the menu first, because the default mark is a choice among the items of
        // one menu.
        if (Row.Default)
            Item->SetDefault(true);
        if (Row.Handle != nullptr)
            *Row.Handle = Item;
    }
    return Menu;
}
