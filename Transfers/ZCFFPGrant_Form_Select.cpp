// The workstation as a picker of its lines: the reference handler the
// picker object talks to, and the "Выбрать" and "Отмена" buttons.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/ZC_Utils.h"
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
    return ZC_Utils::LocateLines(frEditor->cdsLines, frEditor->Grid, KeyFields, KeyValues);
}

std::string TfrmZCFFPGrantList::GetFieldNames() {
    std::string Names = Utils::GetFieldNames(frEditor->cdsLines);
    if (!Names.empty())
        Names += ";";
    return Names + "ZC_VER_ID;ZC_FUND_ID;PERIOD";
}

Variant TfrmZCFFPGrantList::GetFieldValues(const std::string& FieldNames) {
    return ZC_Utils::MarkedLinesValues(frEditor->cdsLines, frEditor->Grid, FieldNames);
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
