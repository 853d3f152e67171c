#pragma once
// The list forms of the framework: TStdListForm (the records of a server
// reference in a grid, editing them through the documents the host opens,
// and choosing them as a picker) and TStdDocListForm (a list of documents of
// some document classes).

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdcustomform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The records of a server reference (the editor name, "ZC_FUND"). Owned as
// any framework form. The data set cds lies over the form's own store
// (component "DataStore", requested from the server by the editor name) or
// over the store the host object offers (a list picker's), or over one the
// form's class sets before Init; the grid Grid shows it.
//
// Loading (RefreshList): SetParamsDataStore writes the request parameters;
// the form's own store is read with the list request, a store of the host
// through its refresh hooks (a store without hooks keeps what it holds).
// Shown with GetIsAutoRefresh true, the list loads itself.
//
// List mode: new, new as copy (hidden until a form shows it), edit and
// delete work on the current record; the first three open the document of
// the class named by the editor name as a child of the host object (named
// "<editor>_new", "<editor>_copy_<ID>", "<editor>_<ID>"; parameter text
// GetEditParams with "DocAction"), and its result event reloads the list.
// Delete asks "Удалить запись?" (Yes/No) and sends the delete request.
// Picker mode (AIsReference): the select action takes the chosen records
// (the grid's marked rows, with "MULTISELECT=1", or the current row) as the
// result, raises the result event and hides the form; cancel hides it
// without one. Run modally (IReference::Select) the choice ends the modal
// loop with mrOk instead of the event.
class TStdListForm : public TStdCustomForm, public IAdvancedReferenceHandler {
public:
    explicit TStdListForm(TComponent* AOwner);
    ~TStdListForm() override;
    std::string ClassName() const override { return "TStdListForm"; }

    virtual void Init(const std::string& AEditorName, IClientObject* AObj,
                      const std::string& AEditParams, bool AIsReference);

    const std::string& EditorName() const { return FEditorName; }
    bool IsReference() const { return FIsReference; }
    bool RefMultiSelect() const { return FMultiSelect; }
    bool RefReadOnly() const { return FRefReadOnly; }
    // The store cds lies over.
    TNDataStore* DataStore() const { return cds->DataStore(); }
    // Puts cds over another store (closing it meanwhile).
    void SetDataStore(TNDataStore* Store);
    // The identifier ("ID") of the current record; 0 when there is none.
    virtual int64_t CurrentID() const;

    // ---- Loading ----
    // Writes the list request's parameters into the store; run before every load.
    virtual void SetParamsDataStore();
    // Back to the initial filter (Init runs it before the saved parameters are
    // read back, and the restore-filter action runs it).
    virtual void InitFilterParams();
    // Whether a change of a filter control reloads the list.
    virtual bool GetFilterAutoRefresh();
    // Whether the list loads itself when it is shown.
    virtual bool GetIsAutoRefresh();
    virtual bool GetAutoOpen();
    // Loads the list again: on the first record with AFromFirst, else on the
    // record that was current.
    virtual void RefreshList(bool AFromFirst);
    // A filter control changed: reloads an open list when GetFilterAutoRefresh.
    virtual void FilterControlClick(TObject* Sender);

    // ---- Editing ----
    // The parameter text of the documents the list opens (without "DocAction").
    virtual std::string GetEditParams();
    // Opens the document of record AID (DocAction "Insert": a new record,
    // "InsertCopy": a copy of AID, "View", or empty: edit) as a child of the
    // host object, or shows it again when it is open.
    virtual void OpenDocument(const std::string& ADocAction, int64_t AID);
    // The XML text a new document starts from; empty: the document's defaults.
    virtual std::string NewDocumentXML();

    // ---- Handlers ----
    virtual void NewActionExecute(TObject* Sender);
    virtual void NewActionUpdate(TObject* Sender);
    virtual void NewCopyActionExecute(TObject* Sender);
    virtual void NewCopyActionUpdate(TObject* Sender);
    virtual void EditActionExecute(TObject* Sender);
    virtual void EditActionUpdate(TObject* Sender);
    // Asks, then sends the delete request of the marked rows (or the
    // current one) and reloads.
    virtual void DeleteActionExecute(TObject* Sender);
    // Enabled when the list has a record and may be changed.
    virtual void DeleteActionUpdate(TObject* Sender);
    virtual void RefreshActionExecute(TObject* Sender);
    virtual void SelectActionExecute(TObject* Sender);
    virtual void SelectActionUpdate(TObject* Sender);
    virtual void CancelActionExecute(TObject* Sender);
    virtual void act_RestoreFilterExecute(TObject* Sender);
    virtual void FilterPnlActionExecute(TObject* Sender);
    // A double click chooses in picker mode and edits otherwise.
    virtual void GridDblClick(TObject* Sender);
    virtual void GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                   TColor& Background, TGridDrawState State);

    void FormShow(TObject* Sender) override;
    // Also the grid's column layout, under the form's key followed by ".Grid".
    void SaveParams() override;
    void LoadParams() override;
    // The result of a document the list opened reloads the list.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    // ---- IAdvancedReferenceHandler ----
    void SetRefReadOnly(bool Value) override;
    void SetRefMultiSelect(bool Value) override;
    // Takes the chosen records as the result; false on an empty list.
    bool Select() override;
    // Finds the records whose KeyFields (one field) hold one of the comma-text
    // KeyValues: with multiple choice they are marked (the marks cleared
    // first), else the first becomes current. True when one was found.
    bool Select(const std::string& KeyFields, const Variant& KeyValues) override;
    std::string GetFieldNames() override;
    // One chosen record's value, or the comma text of every chosen record's
    // values; null before a choice (or for a field the list lacks).
    Variant GetFieldValues(const std::string& FieldName) override;
    // Marks the rows of the identifiers; with a single choice the first of
    // them also becomes the current record (the one Select takes).
    void SelectRows(const std::string& IDs) override;
    std::string GetSelectedRows() override;

    // Clears the result (a new showing).
    void ClearResult();

    // ---- Saved filter controls ----
    // Whether a control's value is saved with the form's parameters.
    using TFilterControlQuery = std::function<bool(TControl* Control)>;
    // Writes the value of every control Form owns, at any depth (frames own
    // their controls), that Need answers true for, under Prefix followed by
    // the control's name: a reference edit its key text, a combo box or a
    // radio group its item index, a check box "1"/"0", an edit that is not
    // data-aware its text. Data-aware edits belong to the record and are
    // left out. An empty value removes the entry.
    static void GetFilterFromParams(TComponent* Form, TStrings& Params, const std::string& Prefix,
                                    const TFilterControlQuery& Need);
    // Gives those controls the values Params holds under the same names (a
    // control without an entry keeps its value): a reference edit bound to a
    // field writes the key into the field (the data set goes into edit
    // state), an index outside the items chooses nothing.
    static void SetFilterFromParams(TComponent* Form, const TStrings& Params,
                                    const std::string& Prefix, const TFilterControlQuery& Need);
    bool HasResult() const { return FHasResult; }

    // ---- Components ----
    TNDataStore* OwnDataStore;
    TNDataSet* cds;
    TDataSource* ds;
    TNDBGrid* Grid;
    TPanel* pnl_StdListFilter;
    TPanel* pnlReference;
    TButton* btnSelect;
    TButton* btnCancel;
    TToolBar* ToolBar;
    TToolButton* NewButton;
    TToolButton* NewCopyButton;
    TToolButton* EditButton;
    TToolButton* DeleteButton;
    TToolButton* RefreshButton;
    TActionList* ActionList;
    TAction* NewAction;
    TAction* NewCopyAction;
    TAction* EditAction;
    TAction* DeleteAction;
    TAction* RefreshAction;
    TAction* SelectAction;
    TAction* CancelAction;
    TAction* SetupAction;
    TAction* act_RestoreFilter;
    TAction* FilterPnlAction;
    TPopupMenu* mnu_popup;

protected:
    // The chosen records, as data-set bookmarks; the base gives the marked
    // rows (with multiple choice) or the current row.
    virtual std::vector<TBookmark> ChosenRecords();
    // Takes the current record into the result.
    void AddResultRecord();
    // Shows the mode: the reference panel and select action in picker mode.
    virtual void ApplyMode();
    bool EditingAllowed() const;
    // The child names of the documents the list opened.
    const std::set<std::string>& DocumentChildren() const { return FDocumentChildren; }

private:
    TAction* NewListAction(const std::string& Name, const std::string& Caption, bool Visible);
    std::string DocumentChildName(const std::string& ADocAction, int64_t AID) const;

    std::string FEditorName;
    std::string FEditParams;
    bool FIsReference = false;
    bool FMultiSelect = false;
    bool FRefReadOnly = false;
    bool FHasResult = false;
    std::vector<std::string> FResultFields;
    std::vector<std::vector<TFieldData>> FResultRows;
    std::set<std::string> FDocumentChildren;
};

// A list of documents of the document classes given to Init. New documents
// are of DocumentClass() when it is set (0 or more), else of the first class.
//
// The list's own filters, on the filter panel's first row: the creation date
// "Дата создания" from edtDocDateFrom to edtDocDateTo and the status
// edtDocStatus ("Состояние:", the reference "DISPSTATUS" showing CAPTION; a
// list may give it other picker parameters); each change runs
// FilterControlClick. The request carries, after DOCUMENTCLASS_ID_LIST, the
// user's budget BUDGET_ID, DATE_FROM and DATE_TO (the kernel's date text) and
// DISPSTATUS_ID (the chosen statuses), each left out when empty. The status
// name DocStatus_Name (calculated: the CAPTION of the row's DISPSTATUS_ID in
// the planning data module's statuses) is the first field and the first grid
// column.
//
// A list whose rows are document lines (LINE_NUMBER) may show the heads only:
// act_HeadersMode (hidden and disabled unless the list offers it) switches
// HeadersMode, in which rows of LINE_NUMBER above 1 are out of view. The
// line-state field LINE_STATE (calculated, integer; null here, set by such a
// list) tells a row's glyph: -1 a document of one line, 0 its lines folded
// (HeadersMode), 1 unfolded.
class TStdDocListForm : public TStdListForm {
public:
    explicit TStdDocListForm(TComponent* AOwner);
    std::string ClassName() const override { return "TStdDocListForm"; }

    using TStdListForm::Init;
    virtual void Init(const std::string& AEditorName, IClientObject* AObj,
                      const std::string& AEditParams, const std::vector<int64_t>& AUsedClasses);

    const std::vector<int64_t>& UsedClasses() const { return FUsedClasses; }
    // The class of new documents; -1: the first used class.
    int64_t DocumentClass() const { return FDocumentClass; }
    void SetDocumentClass(int64_t Value) { FDocumentClass = Value; }

    // SetDataStoreParams after the inherited step.
    void SetParamsDataStore() override;
    // "DOCUMENTCLASS_ID_LIST": the used classes as comma text.
    virtual void SetDataStoreParams();
    // One footer row counting the documents.
    virtual void InitFooters();
    // "DOCUMENTCLASS_ID" of the new document's class.
    std::string GetEditParams() override;
    virtual void mnu_popupPopup(TObject* Sender);
    // The calculated fields of a row (the status name); a list with fields of
    // its own overrides it and calls this one first.
    virtual void cdsCalcFields(TDataSet* DataSet);
    // Keeps a date range ordered after Edit changed: when its date is set and
    // falls after (EditIsFrom) or before the other edge, Other takes it; then
    // FilterControlClick.
    void CheckDateEdits(TZCDateEdit* Edit, TZCDateEdit* Other, bool EditIsFrom);

    bool HeadersMode() const { return FHeadersMode; }
    void SetHeadersMode(bool Value);

    TZCDateEdit* edtDocDateFrom;
    TZCDateEdit* edtDocDateTo;
    TReferenceEdit* edtDocStatus;
    TField* cdsDocStatus_Name;
    TField* cdsLineState;
    TAction* act_HeadersMode;

protected:
    // Puts a request parameter at the end of the store's list (the request's
    // attributes follow that order); an empty value leaves it out.
    void PutDataStoreParam(const std::string& Name, const std::string& Value);
    // The kernel's date text of a filter date; empty for no date (0 or less).
    static std::string DateParamText(TDateTime Value);

private:
    std::vector<int64_t> FUsedClasses;
    int64_t FDocumentClass = -1;
    bool FHeadersMode = false;
};

namespace Stdlistform {

// The list request of a store: "REFERENCE" with ref_name (the store's
// provider name, else RefName), action "list" and one attribute per store
// parameter, in order.
XmlElement ListRequest(const TNDataStore& Store, const std::string& RefName);
// Sends the list request and loads the reply's records into the store (its
// rows replaced); a host may install it as a store's refetch hook.
void LoadDataStore(TNDataStore* Store, const std::string& RefName = std::string());

} // namespace Stdlistform
