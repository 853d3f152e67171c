// The workstation as a picker of its lines: the reference handler the
// picker object talks to, and the "Выбрать" and "Отмена" buttons.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/sys/Utils.h"

void TfrmZCFFPGrantList::SetRefReadOnly(bool Value) {
    SelectAction->SetEnabled(!Value);
}

void TfrmZCFFPGrantList::SetRefMultiSelect(bool Value) {
    FIsRefMultiSelect = Value;
}

bool TfrmZCFFPGrantList::Select() {
    return frEditor->cdsLines->Active() && !frEditor->cdsLines->IsEmpty();
}

bool TfrmZCFFPGrantList::Select(const std::string& KeyFields, const Variant& KeyValues) {
    TNDataSet* Lines = frEditor->cdsLines;
    TNDBGrid* Grid = frEditor->Grid;
    const auto Attempt = [&] {
        if (!Lines->Active())
            return false;
        if (!Grid->AlternateSelection())
            return Lines->Locate(KeyFields, KeyValues);
        Grid->SelectedRows().Clear();
        TStringList Keys;
        Keys.SetCommaText(VarToStr(KeyValues));
        bool Found = false;
        for (int I = 0; I < Keys.Count(); ++I)
            if (Lines->Locate(KeyFields, Variant(Keys[I]))) {
                Grid->SelectedRows().SetCurrentRowSelected(true);
                Found = true;
            }
        return Found;
    };
    if (Attempt())
        return true;
    return frEditor->LinesDataStore->Refresh() && Attempt();
}

std::string TfrmZCFFPGrantList::GetFieldNames() {
    std::string Names = Utils::GetFieldNames(frEditor->cdsLines);
    if (!Names.empty())
        Names += ";";
    return Names + "ZC_VER_ID;ZC_FUND_ID;PERIOD";
}

Variant TfrmZCFFPGrantList::GetFieldValues(const std::string& FieldNames) {
    TNDataSet* Lines = frEditor->cdsLines;
    TBMListEh& Selected = frEditor->Grid->SelectedRows();
    if (!frEditor->Grid->AlternateSelection() || Selected.Count() == 0)
        return Lines->FieldByName(FieldNames)->Value();
    TStringList Values;
    {
        TControlsDisabled<TNDataSet> Disabled(*Lines);
        TCursorKeeper<TNDataSet> Cursor(*Lines);
        for (int I = 0; I < Selected.Count(); ++I) {
            Lines->GotoBookmark(Selected[I]);
            Values.Add(Lines->FieldByName(FieldNames)->AsString());
        }
    }
    const std::string Text = Values.CommaText();
    return Text.empty() ? Variant::MakeNull() : Variant(Text);
}

void TfrmZCFFPGrantList::SelectActionUpdate(TObject*) {
    SelectAction->SetEnabled(FIsReference && frEditor->cdsLines->Active() &&
                             !frEditor->cdsLines->IsEmpty());
}

// The choice is handed over before the picker closes, shown modally or not.
void TfrmZCFFPGrantList::SelectActionExecute(TObject*) {
    if (IsModal()) {
        if (CloseQuery())
            SetModalResult(mrOk);
        return;
    }
    DispatchEvent(hecResult);
    Close();
}

void TfrmZCFFPGrantList::RefCancelButtonClick(TObject*) {
    Close();
}
