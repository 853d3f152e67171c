#pragma once
// TfrEditableExpBudgetLines: the budget packages' editable lines frame, the
// rows of a server reference read for a parameter text, edited in a grid,
// inserted from record elements, marked deleted, and saved through the
// owning form's callback.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Stdcustomform.h"
#include "platform/host/Stdframe.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Owned by its form (made with NewControl); owns its stores, data set, grid,
// actions and pop-up menu. Holds its form and host object by plain
// reference: both outlive it.
//
// Two stores:
// - ServerDataDataStore holds the rows as last read from the server (or as
//   last saved). Its provider names the server reference; its parameters
//   are those of the list request, filled from the frame's parameter text.
// - LinesDataStore holds the lines being edited: one row per server row,
//   plus the rows inserted since, with the field DELETED ("1" marks a line
//   deleted; such lines stay in the store and out of the grid). cdsLines
//   shows it in the grid Grid.
// A line field of the same name as a server field takes its value on every
// load; fields the server store lacks (DELETED, fields of the form's own
// such as ROW_NUM) start empty.
//
// Derived frames declare their fields with AddLineField (both stores and
// cdsLines) and their keys in the constructor or AfterConstruction. The
// base declares ID, DELETED, LINEGROUP_CODE and MEMGROUP_CODE.
//
// The modified flag (Modified) is set by a change of a line field that
// reaches the grid (the user's typing; code that changes fields with the data
// set's controls disabled does not set it and calls SetModified itself), by
// InsertRow, DeleteSelectedRows and SetModified(true); Refresh, Save and
// Cancel clear it.
class TfrEditableExpBudgetLines : public TStdFrame {
public:
    explicit TfrEditableExpBudgetLines(TComponent* AOwner);
    ~TfrEditableExpBudgetLines() override;
    std::string ClassName() const override { return "TfrEditableExpBudgetLines"; }

    void AfterConstruction() override;

    // The form and object the frame works for; AParams becomes ParamText()
    // (the owner's parameter text). The grid's main index and the line
    // store's index fields take GetIndexFields when they have none. Loads
    // nothing: the lines come with the first SetParams or Refresh.
    virtual void Init(TStdCustomForm* AForm, IClientObject* AObj, const std::string& AParams);
    TStdCustomForm* Form() const { return FForm; }
    // The ";"-separated key of a line; empty in the base.
    virtual std::string GetIndexFields();

    // ---- Loading ----
    // The load parameters: comma text of Name=Value pairs.
    const std::string& Params() const { return FParams; }
    // Takes new load parameters and, when the text differs from the current
    // one, loads the lines for them (Refresh); the same text loads nothing.
    void SetParams(const std::string& Value);
    // Reads the rows for the parameters (the server store's refresh hook when
    // the host installed one, else the kernel's list request of its provider
    // with its parameters in order) and shows them as the lines: pending
    // edits and unsaved changes are dropped. cdsLines opens (AfterOpen) or
    // is refreshed (AfterRefresh) within the load, so what its handlers
    // write does not mark the frame modified. A failing request leaves the
    // lines as they were.
    virtual void Refresh();

    // ---- Editing ----
    // Appends a line from a record element: its attributes named after line
    // fields give the values, DELETED is "0" unless the element says
    // otherwise. The store's unique indexes are checked. Marks the frame
    // modified; returns the new line's store row.
    virtual int InsertRow(const XmlElement& Row);
    // Marks the grid's selected lines deleted (DELETED = "1") and clears the
    // selection; with none selected, the current line when ACurrentIfNone.
    // Returns how many were marked (modified when any).
    virtual int DeleteSelectedRows(bool ACurrentIfNone);
    // Store rows of the lines that are not marked deleted, in store order.
    std::vector<int> LiveRows() const;
    bool IsRowDeleted(int Row) const;

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // A read-only frame's grid takes no typing and its save and cancel
    // actions are disabled.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    // ---- Saving ----
    // What the owning form runs to write the lines to the server; raising
    // stops the save.
    using TSaveCallback = std::function<void()>;
    void SetSaveCallback(TSaveCallback Value) { FSaveCallback = std::move(Value); }
    bool HasSaveCallback() const { return static_cast<bool>(FSaveCallback); }
    // Posts a pending edit and runs the save callback (EInvalidOperation
    // "Не задана процедура сохранения строк" without one). When it returns,
    // the lines as saved become the lines as loaded: deleted lines leave the
    // store, every line is copied into the server store, and the frame is
    // not modified. When it raises, nothing changes.
    virtual void Save();
    // Drops the changes: the lines come back from the server store (the rows
    // as last loaded or saved), without a request; the frame is not modified.
    virtual void Cancel();

    // ---- Action handlers (a form that binds an action to its own handler
    // calls these) ----
    void RefreshActionExecute(TObject* Sender);
    void SaveActionExecute(TObject* Sender);
    void CancelActionExecute(TObject* Sender);
    // The host's column set-up dialog is not modelled: nothing happens.
    virtual void SetupGridActionExecute(TObject* Sender);
    // The estimate editors of a line belong to the estimate lines, which
    // this frame does not serve: nothing happens.
    virtual void ShowAssEditorExecute(TObject* Sender);
    virtual void ShowLimEditorExecute(TObject* Sender);

    // ---- Components ----
    TNDataStore* LinesDataStore;
    TNDataStore* ServerDataDataStore;
    TNDataSet* cdsLines;
    TDataSource* dsLines;
    TNDBGrid* Grid;
    TActionList* Actions;
    TAction* RefreshAction;    // "Обновить"
    TAction* SaveAction;       // "Сохранить", enabled while modified and not read-only
    TAction* CancelAction;     // "Отменить изменения", likewise
    TAction* SetupGridAction;  // "Настройка списка"
    TAction* ShowAssEditor;    // "Редактор ассигнований"
    TAction* ShowLimEditor;    // "Редактор лимитов"
    // The grid's pop-up menu: N1 ShowAssEditor, N2 ShowLimEditor, N3 "-",
    // N4 RefreshAction, N5 SetupGridAction, and N6, hidden and without an
    // action, for the owning form's own command.
    TPopupMenu* GridPopupMenu;
    TMenuItem* N1;
    TMenuItem* N2;
    TMenuItem* N3;
    TMenuItem* N4;
    TMenuItem* N5;
    TMenuItem* N6;

protected:
    // A field of the lines: its definition in the line store and, unless
    // ALocal, in the server store, and a field of cdsLines (closed meanwhile)
    // with the display label (the name when empty). The existing definitions
    // and field are kept when the name is taken.
    TField* AddLineField(const std::string& Name, TFieldType DataType, int Size = 0,
                         const std::string& DisplayLabel = std::string(), bool ALocal = false);

    // A line made from a server row, before it enters the line store.
    // Its values are views: into the server store's rows or into texts that outlive the load.
    virtual void PrepareLoadedRow(TNDataStore::TRowValues& /*Values*/) {}
    // A line made by InsertRow from Row.
    virtual void PrepareInsertedRow(std::vector<TFieldData>& /*Values*/, const XmlElement& /*Row*/) {}
    // A saved line, before it becomes the lines' new start.
    virtual void PrepareSavedRow(std::vector<TFieldData>& /*Values*/) {}

    // Set while the frame itself changes the lines (loads, rebases).
    bool Loading() const { return FLoading > 0; }

private:
    class TModifiedLink;
    friend class TModifiedLink;

    TAction* NewFrameAction(const std::string& Name, const std::string& Caption);
    TMenuItem* NewPopupItem(const std::string& Name, TAction* Action,
                            const std::string& Caption = std::string());
    // The server store's rows as the lines, through PrepareLoadedRow.
    void ShowServerRows();
    // Replaces the lines by what Assign puts in the line store and shows them, not modified.
    void ReplaceLines(const std::function<void()>& Assign);
    void CheckActions(TObject* Sender);
    int DeletedIndex() const;

    TStdCustomForm* FForm = nullptr;
    std::string FParams;
    bool FModified = false;
    bool FReadOnly = false;
    int FLoading = 0;
    TSaveCallback FSaveCallback;
    std::unique_ptr<TModifiedLink> FModifiedLink;
};
