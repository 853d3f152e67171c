#pragma once
// TfrmZCExcelRefReferenceList: the reference-data columns of a calculation
// book, as a picker: the user marks columns for deletion and edits a column
// in the add-column dialog that made it; the book reads the deletions and the
// edits from the result fields DELETED, MODIFIED and ID_MODIFIED.

#include "platform/db/DB.h"
#include "platform/host/Stdlistform.h"

#include <cstdint>
#include <string>

// Created without owner by TZCExcelRefReference, which owns it. The rows
// live in the form's own store only; nothing is sent to the server.
class TfrmZCExcelRefReferenceList : public TStdListForm {
public:
    explicit TfrmZCExcelRefReferenceList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCExcelRefReferenceList"; }

    // The rows of the parameter ROWS (a REFS element, one REF with ID and
    // CAPTION per column); an empty ROWS gives no rows.
    void LoadRows();

    // The class that edits a column with parameter text Params: by its
    // DOCUMENTCLASS_ID (8, 9), else its PARAM_ID (121, 122), else
    // "PLANINDOC_XL_REF" for a text naming GROUPKIF, else its REFNAME; "_XL_REF"
    // is appended when missing. EConvertError for a DOCUMENTCLASS_ID or
    // PARAM_ID that is not an integer.
    static std::string ColumnRefName(const std::string& Params);

    // The list loads nothing itself: its rows come from the book.
    bool GetIsAutoRefresh() override { return false; }
    void RefreshList(bool AFromFirst) override;

    // Hides the rows marked deleted.
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
    // Marks the chosen rows (or the current one) deleted.
    void DeleteActionExecute(TObject* Sender) override;
    // Opens the current column's dialog as the child "MODIFIEDREF".
    void EditActionExecute(TObject* Sender) override;
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;
    using TStdListForm::Select;
    // The choice is the list's marks and edits: taken while the book has
    // columns, also when every one is marked and none is on view.
    bool Select() override;
    // DELETED, MODIFIED, ID_MODIFIED as comma text over every row; null otherwise.
    Variant GetFieldValues(const std::string& FieldName) override;
    void SelectActionUpdate(TObject* Sender) override;

    TField* cdsID;
    TField* cdsCAPTION;
    TField* cdsDELETED;
    TField* cdsMODIFIED;
    TField* cdsID_MODIFIED;

private:
    // The row whose column the open "MODIFIEDREF" dialog edits.
    int64_t FEditedRowID = -1;
};

namespace ZCExcelRefReferenceList_Form {

// The column's caption after an edit: NewCaption followed by the column
// address of OldCaption (its first " (" from 15 characters before its end).
std::string RenamedCaption(const std::string& NewCaption, const std::string& OldCaption);

} // namespace ZCExcelRefReferenceList_Form
