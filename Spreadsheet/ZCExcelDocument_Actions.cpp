// The calculation-book document's editing actions and form events.

#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <climits>

using namespace ZCExcelDocument_Form;

// Shared OnUpdate handler of the toolbar actions. Two facts decide most of it: whether the
// container holds a book and whether the mode is cmView. Editing in Excel and the reference column
// actions need only a book, so they stay enabled in view mode, while clearing needs both a book
// and an editable mode.
void TfrmZCExcelDocument::UpdateActions() {
    const bool Embedded = !IsContainerEmpty();
    const bool Editable = GetCurMode() != cmView;
    for (TAction* A : {actXLEdit, actAddRefCol, actDelRefCol, actCreateTemplate})
        A->SetEnabled(Embedded);
    actXLClear->SetEnabled(Embedded && Editable);
    for (TAction* A : {actAddRefSheet, actInsertNewSheet, actXLProtect})
        A->SetEnabled(Editable);
    // There is one level of undo, available as long as KeepUndoCopy's snapshot is held.
    actUndo->SetEnabled(FLastDoc.has_value());
    actAddClearSheet->SetEnabled(true);
}

void TfrmZCExcelDocument::RunEditAction() { actXLEdit->Execute(); }

// Takes the snapshot that actUndoExecute restores, replacing an earlier one. The ID texts are kept
// beside the bytes because the bytes do not carry them. HasCalcSheet is asked first, since
// GetCalcSheet throws when there is no calc sheet.
void TfrmZCExcelDocument::KeepUndoCopy() {
    FLastDoc = XLContainer->SaveToVariant();
    FLastDocIDs = HasCalcSheet() ? ExcelUtils::GetBookRangeIDs(GetCalcSheet(), true, "") : "";
}

void TfrmZCExcelDocument::actXLEditExecute(TObject*) {
    // Must come before the editor opens, or the snapshot would already hold the user's changes.
    KeepUndoCopy();
    XLContainer->DoVerb(ovOpen);
    // A workbook the editor gave back as bytes carries no cell ID texts: the
    // rows and reference columns keep those they had.
    if (HasCalcSheet() && !FLastDocIDs.empty())
        ExcelUtils::SetBookRangeIDs(GetCalcSheet(), FLastDocIDs);
    SetIsModified(true);
    // The user may have changed any column meanwhile.
    InvalidateRangeColumns();
    if (!IsContainerEmpty())
        XLContainer->OleObject().Windows(1).SetWindowState(Excel::xlMaximized);
}

void TfrmZCExcelDocument::actUndoExecute(TObject*) {
    if (!FLastDoc) {
        actUndo->SetEnabled(false);
        return;
    }
    if (Ask("Вернуть документ в состояние, которое было у него до последнего редактирования "
            "документа в Excel?",
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Set up after the user has agreed, so a refusal keeps the snapshot. From here on it is
    // dropped even if the loading throws.
    TScopeExit Drop([this] {
        FLastDoc.reset();
        FLastDocIDs.clear();
        actUndo->SetEnabled(false);
    });
    // The bytes carry no cell ID texts: put back those the book had then.
    const std::string IDs = FLastDocIDs;
    XLContainer->LoadFromVariant(*FLastDoc);
    // Sheets of the restored book can have the same code names as those already listed, and
    // InitSheets would skip them if the list were kept.
    FInitedSheets.Clear();
    InvalidateRangeColumns();
    SetIsModified(true);
    if (HasCalcSheet() && !IDs.empty())
        ExcelUtils::SetBookRangeIDs(GetCalcSheet(), IDs);
    InitSheets(true);
    ProtectCalcBook();
}

void TfrmZCExcelDocument::actXLClearExecute(TObject*) {
    if (Ask("Удалить все листы?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();
    // This also drops the undo snapshot, so actUndoExecute cannot bring the cleared book back.
    ClearCalcBook();
    SetIsModified(true);
    FAllOk = true;
}

void TfrmZCExcelDocument::actAddClearSheetExecute(TObject*) {
    if (IsContainerEmpty()) {
        XLContainer->CreateObject("Excel.Sheet", false);
        XLContainer->OleObject().ActiveSheet().SetName(NewSheetName);
    } else {
        const Excel::Workbook Book = XLContainer->OleObject();
        const Excel::Worksheet Sheet = Book.Worksheets().Add();
        // Excel refuses two sheets with the same name, so in an existing book the name is made
        // unique first. A newly created book has no such clash.
        Sheet.SetName(ExcelUtils::GetUniqueSheetName(Book, std::string(NewSheetName)));
        Sheet.Activate();
    }
    if (FStayProtected)
        ProtectCalcBook();
    SetIsModified(true);
}

void TfrmZCExcelDocument::actSaveAsDefaultExecute(TObject*) {
    // Rights may have been taken away since the form was made.
    if (!SysDM().FullRights())
        throw Exception("Недостаточно прав для сохранения шаблона по умолчанию");
    // The second button is the default, so pressing Enter does not overwrite the default template.
    if (Ask("Вы уверены, что хотите сделать текущий шаблон шаблоном по умолчанию?",
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    ExcelUtils::SaveBookToSysParam(*XLContainer, FTemplateSysParamName);
}

// The action has auto-check on, so Checked() already holds the state the user has just asked for.
void TfrmZCExcelDocument::actXLProtectExecute(TObject*) { SetStayProtected(actXLProtect->Checked()); }

// ---- Form events ----

void TfrmZCExcelDocument::FormCreate(TObject* Sender) {
    TStdDocumentForm::FormCreate(Sender);
    actSaveAsDefault->SetVisible(SysDM().FullRights());
    // GetRangeColumn looks names up with Find, which needs a sorted list, so the sorting is
    // switched on before anything is added.
    FInitedSheets.SetSorted(true);
    FRangeColsIdx.SetSorted(true);
    ClearCalcBook();
}

void TfrmZCExcelDocument::FormShow(TObject* Sender) {
    TStdDocumentForm::FormShow(Sender);
    ShowCalcSheet();
}

void TfrmZCExcelDocument::FormActivate(TObject*) {
    if (!IsContainerEmpty())
        XLContainer->SetContentExtent(INT_MAX, INT_MAX);
}

void TfrmZCExcelDocument::FormCloseQuery(TObject*, bool& CanClose) {
    // The question is asked only for unsaved changes in an editable mode with a close mode of 1.
    // In the other cases CanClose stays as it came.
    if (!CanClose || !GetIsModified() || GetCurMode() == cmView || CloseMode() != 1)
        return;
    switch (Ask("Сохранить сделанные изменения в расчетах?", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // Yes leaves the modified flag set and changes only the close mode. No clears the flag,
        // which gives the changes up, and any other answer keeps the form open.
        SetCloseMode(0);
        break;
    case IDNO:
        SetIsModified(false);
        break;
    default:
        CanClose = false;
    }
}

void TfrmZCExcelDocument::FormDestroy(TObject* Sender) {
    FInitedSheets.Clear();
    FRangeColsIdx.Clear();
    TStdDocumentForm::FormDestroy(Sender);
}
