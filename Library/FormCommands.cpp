#include "Library/FormCommands.h"

#include "platform/budget/EditableExpBudgetLines.h"
#include "platform/db/DBGridEh.h"
#include "platform/host/Client_utils.h"
#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <utility>
#include <vector>

namespace FormCommands {

namespace {

// Depth first over what the component owns, frames' components included.
template <class F> void ForEachOwned(TComponent* Owner, F&& Visit) {
    for (int I = 0; I < Owner->ComponentCount(); ++I) {
        TComponent* C = Owner->Components(I);
        Visit(C);
        ForEachOwned(C, Visit);
    }
}

TComponent* FindOwned(TComponent* Owner, const std::string& Name) {
    TComponent* Found = nullptr;
    ForEachOwned(Owner, [&](TComponent* C) {
        if (Found == nullptr && SameText(C->Name(), Name))
            Found = C;
    });
    return Found;
}

// Newest first: a document opened again over the same caption is the one meant.
TCustomForm* FindForm(const std::string& Key) {
    for (int I = Screen()->FormCount() - 1; I >= 0; --I) {
        TCustomForm* Form = Screen()->Forms(I);
        if (Form->Caption() == Key || SameText(Form->Name(), Key))
            return Form;
        if (auto* Std = dynamic_cast<TStdCustomForm*>(Form))
            if (IClientObject* Obj = Std->GetObj();
                Obj != nullptr && !Key.empty() &&
                (Obj->Name() == Key || SameText(Obj->ClassName(), Key)))
                return Form;
    }
    throw Exception("Окно \"" + Key + "\" не найдено");
}

std::string FormTitle(const TCustomForm& Form) {
    return "окно \"" + Form.Caption() + "\"";
}

// Shown by itself and by every parent below the form (the form may be hidden).
bool VisibleOnForm(const TControl* Control) {
    for (const TControl* C = Control; C != nullptr; C = C->Parent()) {
        if (dynamic_cast<const TCustomForm*>(C) != nullptr)
            return true;
        if (!C->Visible())
            return false;
    }
    return true;
}

// The value a control shows its user; false for controls without one.
bool ControlValue(const TComponent* C, std::string& Value) {
    if (const auto* Box = dynamic_cast<const TCustomCheckBox*>(C))
        Value = Box->Checked() ? "1" : "0";
    else if (const auto* Edit = dynamic_cast<const TCustomEdit*>(C))
        Value = Edit->Text();
    else if (const auto* Combo = dynamic_cast<const TCustomComboBox*>(C))
        Value = Combo->Text();
    else
        return false;
    return true;
}

// What leaving the control does: a data-aware one writes its field.
void LeaveControl(TWinControl& Control) {
    Control.DoExit();
}

// The control of "Name=Value" and the value.
std::pair<TComponent*, std::string> NamedControl(TCustomForm& Form, const std::string& Argument) {
    const auto Eq = Argument.find('=');
    if (Eq == std::string::npos || Eq == 0)
        throw Exception(FormTitle(Form) + ": ожидалось ИМЯ=ЗНАЧЕНИЕ: " + Argument);
    const std::string Name = Argument.substr(0, Eq);
    TComponent* C = FindOwned(&Form, Name);
    if (C == nullptr)
        throw Exception(FormTitle(Form) + ": нет элемента " + Name);
    return {C, Argument.substr(Eq + 1)};
}

std::string ControlTitle(const TCustomForm& Form, const TComponent& Control) {
    return FormTitle(Form) + ", элемент " + Control.Name() + " (" + Control.ClassName() + ")";
}

void SetControl(TCustomForm& Form, const std::string& Argument) {
    const auto [C, Value] = NamedControl(Form, Argument);
    const std::string Where = ControlTitle(Form, *C) + ": ";
    try {
        if (auto* Box = dynamic_cast<TCustomCheckBox*>(C)) {
            if (Value != "1" && Value != "0")
                throw Exception("ожидалось 1 или 0: " + Value);
            Box->SetChecked(Value == "1");
            LeaveControl(*Box);
        } else if (auto* Edit = dynamic_cast<TCustomEdit*>(C)) {
            if (!Edit->TypeByUser(Value))
                throw Exception("текст не принят: " + Value);
            LeaveControl(*Edit);
        } else if (auto* Combo = dynamic_cast<TCustomComboBox*>(C)) {
            const int Index = Combo->Items()->IndexOf(Value);
            if (Index < 0)
                throw Exception("нет строки списка " + Value);
            Combo->SelectByUser(Index);
            LeaveControl(*Combo);
        } else {
            throw Exception("значение не задаётся");
        }
    } catch (const Exception& E) {
        if (E.Message().starts_with(Where))
            throw;
        throw Exception(Where + E.Message());
    }
}

// "set" that only a check box takes: ticking any other control is a mistake.
// A grid is ticked as a whole: 1 marks every row (the user's select-all), 0
// clears the marks.
void CheckControl(TCustomForm& Form, const std::string& Argument) {
    const auto [C, Value] = NamedControl(Form, Argument);
    if (auto* Grid = dynamic_cast<TDBGridEh*>(C)) {
        if (Value == "1")
            Grid->SelectedRows().SelectAll();
        else
            Grid->SelectedRows().Clear();
        return;
    }
    if (dynamic_cast<const TCustomCheckBox*>(C) == nullptr)
        throw Exception(ControlTitle(Form, *C) + ": не флажок");
    SetControl(Form, Argument);
}

void RunAction(TCustomForm& Form, const std::string& Name) {
    auto* Action = dynamic_cast<TBasicAction*>(FindOwned(&Form, Name));
    if (Action == nullptr)
        throw Exception(FormTitle(Form) + ": нет действия " + Name);
    if (!Action->Execute())
        throw Exception(FormTitle(Form) + ": действие " + Name + " недоступно");
}

// "EDIT N": the user presses the N-th button (from 1) inside the edit box EDIT.
void ClickEditButton(TCustomForm& Form, const std::string& Argument) {
    const auto Blank = Argument.find(' ');
    const std::string Name = Argument.substr(0, Blank);
    auto* Edit = dynamic_cast<TWinControl*>(FindOwned(&Form, Name));
    if (Edit == nullptr)
        throw Exception(FormTitle(Form) + ": нет элемента " + Name);
    const int Number =
        Blank == std::string::npos ? 1 : StrToIntDef(Trim(Argument.substr(Blank)), 0);
    TEditButton* Button = Client_utils::GetButtonEdit(Edit, Number - 1);
    if (Button == nullptr)
        throw Exception(ControlTitle(Form, *Edit) + ": нет кнопки " + IntToStr(Number));
    if (!Button->Visible() || !Button->Enabled())
        throw Exception(ControlTitle(Form, *Edit) + ": кнопка " + IntToStr(Number) + " недоступна");
    Button->Click();
}

// The user presses the button: its click, with what the click raises passed on.
void ClickButton(TCustomForm& Form, const std::string& Name) {
    auto* Button = dynamic_cast<TButton*>(FindOwned(&Form, Name));
    if (Button == nullptr)
        throw Exception(FormTitle(Form) + ": нет кнопки " + Name);
    if (!Button->Enabled() || !VisibleOnForm(Button))
        throw Exception(FormTitle(Form) + ": кнопка " + Name + " недоступна");
    Button->Click();
}

// The item named Name below Item, depth first; null when there is none.
TMenuItem* FindMenuItem(const TMenuItem* Item, const std::string& Name) {
    for (int I = 0; I < Item->Count(); ++I) {
        TMenuItem* Sub = Item->Items(I);
        if (SameText(Sub->Name(), Name))
            return Sub;
        if (TMenuItem* Found = FindMenuItem(Sub, Name))
            return Found;
    }
    return nullptr;
}

// The user's right click and choice: the form's popup menus are announced in
// turn (their OnPopup builds what they offer) until one offers the item,
// which is clicked if the user could reach it.
// "ITEM/CAPTION" names the sub-item of that caption that the menu built under ITEM.
void ClickMenuItem(TCustomForm& Form, const std::string& Argument) {
    const size_t Slash = Argument.find('/');
    const std::string Name = Argument.substr(0, Slash);
    std::vector<TPopupMenu*> Menus;
    ForEachOwned(&Form, [&](TComponent* C) {
        if (auto* Menu = dynamic_cast<TPopupMenu*>(C))
            Menus.push_back(Menu);
    });
    for (TPopupMenu* Menu : Menus) {
        Menu->Popup(0, 0);
        TMenuItem* Item = FindMenuItem(Menu->Items(), Name);
        if (Item == nullptr)
            continue;
        if (Slash != std::string::npos) {
            TMenuItem* Sub = nullptr;
            for (int I = 0; I < Item->Count() && Sub == nullptr; ++I)
                if (Item->Items(I)->Caption() == Argument.substr(Slash + 1))
                    Sub = Item->Items(I);
            if (Sub == nullptr)
                throw Exception(FormTitle(Form) + ": нет пункта меню " + Argument);
            Item = Sub;
        }
        for (const TMenuItem* I = Item; I != Menu->Items(); I = I->Parent())
            if (!I->Visible() || !I->Enabled())
                throw Exception(FormTitle(Form) + ": пункт меню " + Argument + " недоступен");
        Item->Click();
        return;
    }
    throw Exception(FormTitle(Form) + ": нет пункта меню " + Name);
}

// Every row of the grid's data set, the cursor put back where it was (a data
// set reloaded since may have no current row to go back to).
void GridRows(TDBGridEh& Grid, TStrings& Lines) {
    TDataSet* Data = Grid.DataSource() != nullptr ? Grid.DataSource()->DataSet() : nullptr;
    if (Data == nullptr || !Data->Active() || Data->IsEmpty())
        return;
    const std::vector<TColumnEh*> Columns = Grid.VisibleColumns();
    TControlsDisabled Disabled(*Data);
    TCursorKeeper Keep(*Data);
    for (Data->First(); !Data->Eof(); Data->Next()) {
        TStringList Row;
        for (const TColumnEh* Column : Columns)
            Row.Add(Column->Field() != nullptr ? Column->Field()->DisplayText() : "");
        Lines.Add(Row.CommaText());
    }
}

std::string FormState(TCustomForm& Form) {
    TStringList Lines;
    Lines.Add(Form.Caption());
    TDBGridEh* Grid = nullptr;
    ForEachOwned(&Form, [&](TComponent* C) {
        std::string Value;
        const auto* Control = dynamic_cast<const TControl*>(C);
        if (Control != nullptr && !C->Name().empty() && VisibleOnForm(Control) &&
            ControlValue(C, Value))
            Lines.Add(C->Name() + "=" + Value);
        if (Grid == nullptr)
            Grid = dynamic_cast<TDBGridEh*>(C);
    });
    if (Grid != nullptr)
        GridRows(*Grid, Lines);
    // Lines end with LF whatever the platform's line break: the host splits them.
    std::string Text;
    for (int I = 0; I < Lines.Count(); ++I)
        Text += Lines[I] + "\n";
    return Text;
}

// A document's modified flag, or that of the form's editable lines.
std::string FormModified(TCustomForm& Form) {
    if (const auto* Document = dynamic_cast<const TStdObjectForm*>(&Form))
        return Document->GetIsModified() ? "1" : "0";
    const TfrEditableExpBudgetLines* Lines = nullptr;
    ForEachOwned(&Form, [&](TComponent* C) {
        if (Lines == nullptr)
            Lines = dynamic_cast<const TfrEditableExpBudgetLines*>(C);
    });
    if (Lines == nullptr)
        throw Exception(FormTitle(Form) + ": у окна нет признака изменений");
    return Lines->Modified() ? "1" : "0";
}

} // namespace

std::string Run(const std::string& Key, const std::string& Command, const std::string& Argument) {
    TCustomForm* Form = FindForm(Key);
    if (Command == "set")
        SetControl(*Form, Argument);
    else if (Command == "check")
        CheckControl(*Form, Argument);
    else if (Command == "action")
        RunAction(*Form, Argument);
    else if (Command == "button")
        ClickEditButton(*Form, Argument);
    else if (Command == "click")
        ClickButton(*Form, Argument);
    else if (Command == "menu")
        ClickMenuItem(*Form, Argument);
    else if (Command == "state")
        return FormState(*Form);
    else if (Command == "modified")
        return FormModified(*Form);
    else
        throw Exception(FormTitle(*Form) + ": неизвестная команда " + Command);
    return {};
}

} // namespace FormCommands
