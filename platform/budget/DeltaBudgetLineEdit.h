#pragma once
// TfrDeltaBudgetLineEdit: the editable budget-lines frame with change
// columns, the base of the grant workstation's and the indicator values'
// lines frames.

#include "platform/budget/EditableExpBudgetLines.h"

#include <string>
#include <vector>

// A change column is a triple of decimal line fields kept consistent by the
// frame:
//   base   (PARAMVAL7)        the value as loaded from the server;
//   change (PARAMVAL7_DELTA)  its change since the load;
//   total  (PARAMVAL7_TOTAL)  the current value, the one the grid shows and
//                             the user edits: total = base + change.
// Only the base is read from (and copied back into) the server store; the
// change and the total are the frame's own.
//
// How a frame over it is built (the grant and indicator lines frames):
//
//   constructor / AfterConstruction: the frame's own line fields
//       (AddLineField), keys (LinesDataStore index fields, key fields and
//       index definitions; Grid main index), the server store's provider and
//       parameter names (ServerDataDataStore->SetProviderName("ZC_PARAMVAL"),
//       Params() "ESTIMATE_ID=", "ZC_FUND_ID=", ...);
//   the form's Init:
//       frEditor->BeginChangeColumns();
//       for n: frEditor->AddDeltaColumn("PARAMVAL<n>", "PARAMVAL<n>_DELTA",
//                                       "PARAMVAL<n>_TOTAL", "", "", "", 6);
//       Grid detached from dsLines, frEditor->EndChangeColumns(), attached
//       again (a scope guard: EndChangeColumns runs also when a column fails);
//       frEditor->Init(this, GetObj(), AEditParams);
//       frEditor->SetDeltaEditMode(true);
//       frEditor->SetSaveCallback([this] { SaveParamValues(); });
//   loading: frEditor->SetParams("ZC_FUND_ID=7,ZC_VER_ID=3,PERIOD=0") reads
//       the lines when the text changed; call Refresh() to read them again
//       for the same text;
//   adding: frEditor->InsertRow(element) (attributes named after line fields;
//       a base name gives the line's current value);
//   deleting: frEditor->DeleteSelectedRows(true): DELETED = "1", the line
//       leaves the grid and stays in LinesDataStore for the save to skip;
//   saving: the form's save action calls frEditor->SaveActionExecute(Sender)
//       (Save: the callback writes LinesDataStore's live rows to the server;
//       afterwards each total becomes the line's new base, the changes are
//       zero, deleted lines are gone and the frame is not modified);
//   dropping the changes: frEditor->Cancel() (no request).
//
// Keeping the triple consistent. On load: base = the server's value,
// change = 0, total = base. A line inserted by InsertRow was not loaded:
// base = 0, change = total = the element's value (its total attribute when
// it has one, else its base attribute). After a save: base = total, change
// = 0. A null value counts as 0 in the sums; base and total both null give a
// null change.
// Writing a field through cdsLines (the grid, or code through the fields,
// in any data-set state that allows writing):
//   change edit mode on (SetDeltaEditMode(true)): the total sets
//       change = total - base; the change (editable in this mode) sets
//       total = base + change; the base sets total = base + change;
//   change edit mode off (the default): the change field is read-only and
//       stays as it is; the total moves the base with it (base = total -
//       change); the base sets total = base + change.
// The frame takes the three fields' OnChange for this: a form must not
// replace it. Values written straight into LinesDataStore (SetAsString,
// binary rows) bypass the rule; a form that writes a total that way writes
// the change as well.
class TfrDeltaBudgetLineEdit : public TfrEditableExpBudgetLines {
public:
    explicit TfrDeltaBudgetLineEdit(TComponent* AOwner) : TfrEditableExpBudgetLines(AOwner) {}
    std::string ClassName() const override { return "TfrDeltaBudgetLineEdit"; }

    struct TDeltaColumn {
        std::string Base;
        std::string Delta;
        std::string Total;
        int Decimals = 0;
    };

    // Brackets the adding of change columns (nested): cdsLines is closed and
    // the grid's columns wait until the last EndChangeColumns, which opens
    // cdsLines again when it was open.
    void BeginChangeColumns();
    void EndChangeColumns();
    bool ChangingColumns() const { return FChangeLevel > 0; }

    // One change column: three decimal fields (FMT BCD, Decimals places) in
    // the line store and cdsLines, the base also in the server store, and a
    // grid column for the total titled Title ("upper|lower" for two title
    // levels; the total's display label when empty). CaptionA labels the base
    // and the total field, CaptionB the change field (the field names when
    // empty); base and change fields are hidden. Outside a bracket it
    // brackets itself. EInvalidOperation when one of the names is a field of
    // another change column already.
    void AddDeltaColumn(const std::string& BaseField, const std::string& DeltaField,
                        const std::string& TotalField, const std::string& CaptionA,
                        const std::string& CaptionB, const std::string& Title, int Decimals);
    const std::vector<TDeltaColumn>& DeltaColumns() const { return FColumns; }
    // The change column one of whose three fields has this name (ignoring
    // case); null when none.
    const TDeltaColumn* FindDeltaColumn(const std::string& FieldName) const;

    bool DeltaEditMode() const { return FDeltaEditMode; }
    void SetDeltaEditMode(bool Value);

protected:
    void PrepareLoadedRow(TNDataStore::TRowValues& Values) override;
    void PrepareInsertedRow(std::vector<TFieldData>& Values, const XmlElement& Row) override;
    void PrepareSavedRow(std::vector<TFieldData>& Values) override;

private:
    struct TColumnFields {
        TField* Base = nullptr;
        TField* Delta = nullptr;
        TField* Total = nullptr;
    };
    struct TColumnIndexes {
        int Base = -1;
        int Delta = -1;
        int Total = -1;
    };

    void FieldChanged(size_t Column, TField* Sender);
    TColumnIndexes Indexes(const TDeltaColumn& Column) const;
    // The line-store columns of every change column, found once per shape of
    // the store: a load prepares each of its rows with them.
    const std::vector<TColumnIndexes>& ColumnIndexes() const;

    std::vector<TDeltaColumn> FColumns;
    std::vector<TColumnFields> FFields;
    mutable std::vector<TColumnIndexes> FIndexes;
    mutable int FIndexedFieldCount = -1;
    int FChangeLevel = 0;
    bool FReopen = false;
    bool FDeltaEditMode = false;
    bool FAdjusting = false;
};
