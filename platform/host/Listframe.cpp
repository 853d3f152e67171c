/*
 * Shows a set of lines in a grid and lets the user add, copy, edit and delete them, either in the
 * grid or in a document opened per line. Init sets the mode and opens the data; the actions then
 * call the record methods, which pass a line as an XML row to OpenLineDocument. The document's
 * answer comes back through NotifyEvent, which finds the line in FOpenLines by the child name and
 * writes it to the store or reloads the list. A row ID of -1 in FOpenLines marks a line not yet
 * added. CheckActionsEnable keeps the actions in step with the rows and the read-only flag.
 */
#include "platform/host/Listframe.h"

#include "platform/host/HostDetail.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>

TAction* Tfr_List::NewFrameAction(const std::string& Name, const std::string& Caption) {
    TAction* Action = HostDetail::NewListedAction(this, Actions, Name, Caption);
    // Whichever action asks for an update, the state of all the row actions is worked out
    // together.
    Action->OnUpdate = [this](TObject*) { CheckActionsEnable(); };
    return Action;
}

Tfr_List::Tfr_List(TComponent* AOwner) : TStdFrame(AOwner) {
    std::tie(strLines, cdsLines, dsLines) =
        HostDetail::NewDataChain(this, "strLines", "cdsLines", "dsLines");
    strLines->SetActive(true);
    // The idle loop's update, run when the lines change.
    dsLines->OnDataChange = [this](TObject*, TField* Field) {
        // A null Field stands for a change wider than one field, such as a move to another record.
        // An edit of a single field cannot change which actions apply, so it is passed over.
        if (Field == nullptr)
            CheckActionsEnable();
    };
    dsLines->OnStateChange = [this](TObject*) { CheckActionsEnable(); };

    // From here on an event of dsLines ends in CheckActionsEnable, which uses NewAction,
    // NewCopyAction, EditAction and DeleteAction without a null test. They must therefore exist
    // before the grid is joined to dsLines below.
    Actions = NewComponent<TActionList>(this);
    Actions->SetName("Actions");
    NewAction = NewFrameAction("NewAction", "Добавить");
    NewCopyAction = NewFrameAction("NewCopyAction", "Добавить копированием");
    EditAction = NewFrameAction("EditAction", "Редактировать");
    DeleteAction = NewFrameAction("DeleteAction", "Удалить");
    SetupAction = NewFrameAction("SetupAction", "Настройка списка");
    DefaultAction = NewFrameAction("DefaultAction", "По умолчанию");
    UserAction1 = NewFrameAction("UserAction1", "");
    UserAction2 = NewFrameAction("UserAction2", "");
    NewAction->OnExecute = [this](TObject*) { NewRecord(); };
    NewCopyAction->OnExecute = [this](TObject*) { NewCopyRecord(); };
    EditAction->OnExecute = [this](TObject*) { EditRecord(); };
    DeleteAction->OnExecute = [this](TObject*) { DeleteRecord(); };
    SetupAction->OnExecute = [](TObject*) {};
    DefaultAction->OnExecute = [](TObject*) {};
    for (TAction* Hidden : {SetupAction, DefaultAction, UserAction1, UserAction2})
        Hidden->SetVisible(false);

    ToolBar = HostDetail::NewTopToolBar(this);
    NewButton = HostDetail::NewActionButton(this, ToolBar, "NewButton", NewAction);
    NewCopyButton = HostDetail::NewActionButton(this, ToolBar, "NewCopyButton", NewCopyAction);
    EditButton = HostDetail::NewActionButton(this, ToolBar, "EditButton", EditAction);
    DeleteButton = HostDetail::NewActionButton(this, ToolBar, "DeleteButton", DeleteAction);
    btn_User1 = HostDetail::NewActionButton(this, ToolBar, "btn_User1", UserAction1);
    btn_User2 = HostDetail::NewActionButton(this, ToolBar, "btn_User2", UserAction2);

    Grid = NewControl<TNDBGrid>(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(dsLines);
    Grid->SetReadOnly(true);
    Grid->OnDblClick = [this](TObject*) { EditAction->Execute(); };
}

Tfr_List::~Tfr_List() {
    // The components go one by one from here; nothing may update the actions meanwhile.
    dsLines->OnDataChange = nullptr;
    dsLines->OnStateChange = nullptr;
}

// The mode fields are stored before SetReadOnly, because it and CheckActionsEnable read
// FEditInGrid, FSpawnKind and FEditorName. ALocal decides what NotifyEvent does with a document's
// result: patch the store, or reload the list.
void Tfr_List::Init(const std::string& AEditorName, IClientObject* AObj,
                    const std::string& AEditParams, bool AEditInGrid, int ASpawnKind,
                    const std::string& AKeyFieldName, const std::string& AMasterFieldName,
                    const std::string& AVersionFieldName, bool AReadOnly, TNotifyEvent AOnChange,
                    bool ALocal) {
    FEditorName = AEditorName;
    SetObj(AObj);
    FEditParams = AEditParams;
    FEditInGrid = AEditInGrid;
    FSpawnKind = ASpawnKind;
    FKeyFieldName = AKeyFieldName;
    FMasterFieldName = AMasterFieldName;
    FVersionFieldName = AVersionFieldName;
    // An empty AOnChange leaves a handler set earlier in place.
    if (AOnChange)
        OnChange = std::move(AOnChange);
    FLocal = ALocal;
    SetReadOnly(AReadOnly);
    // The store is made active before the data set over it is opened.
    if (Store() != nullptr && !Store()->Active())
        Store()->SetActive(true);
    if (DataSet() != nullptr && !DataSet()->Active() && Store() != nullptr)
        DataSet()->Open();
}

void Tfr_List::SetReadOnly(bool Value) {
    FReadOnly = Value;
    // Typing in the grid needs both: a list that is not read-only and FEditInGrid.
    Grid->SetReadOnly(Value || !FEditInGrid);
    CheckActionsEnable();
}

// Asks dsLines rather than returning cdsLines, so a data set put in by SetDataSet is the one every
// method works on. Null when there is none or it is not a TNDataSet.
TNDataSet* Tfr_List::DataSet() const {
    return dynamic_cast<TNDataSet*>(dsLines->DataSet());
}

TNDataStore* Tfr_List::Store() const {
    TNDataSet* Lines = DataSet();
    return Lines != nullptr ? Lines->DataStore() : nullptr;
}

void Tfr_List::SetDataSet(TNDataSet* Value) {
    dsLines->SetDataSet(Value);
}

void Tfr_List::GetXMLData(const XmlElement& Parent, const std::string& TagName) {
    if (TNDataSet* Lines = DataSet(); Lines != nullptr && Lines->Active())
        Lines->CheckBrowseMode();
    if (TNDataStore* S = Store())
        S->GetXMLData(Parent, TagName);
}

// A null Parent means no lines: the store is cleared, so rows of an earlier load do not stay.
// Either way the store ends active and the data set open.
void Tfr_List::PutXMLData(const XmlElement& Parent) {
    TNDataStore* S = Store();
    if (S == nullptr)
        return;
    if (Parent)
        S->PutXMLData(Parent);
    else
        S->Clear();
    S->SetActive(true);
    if (TNDataSet* Lines = DataSet(); Lines != nullptr && !Lines->Active())
        Lines->Open();
}

void Tfr_List::CheckActionsEnable() {
    TNDataSet* Lines = DataSet();
    const bool HasRows = Lines != nullptr && Lines->Active() && !Lines->IsEmpty();
    // Editing needs somewhere to edit. With lskChildDocument, an empty FEditorName and no editing
    // in the grid, EditAction stays disabled even when there are rows.
    const bool Editable = !FReadOnly && (FSpawnKind != lskChildDocument || !FEditorName.empty() ||
                                         FEditInGrid);
    NewAction->SetEnabled(!FReadOnly);
    NewCopyAction->SetEnabled(!FReadOnly && HasRows);
    EditAction->SetEnabled(Editable && HasRows);
    DeleteAction->SetEnabled(!FReadOnly && HasRows);
}

int Tfr_List::CurrentStoreRow() const {
    TNDataSet* Lines = DataSet();
    return Lines != nullptr && Lines->Active() ? Lines->GetCurrentRecordIndex() : -1;
}

// This ID, not the row's index, is what FOpenLines keeps while a document is open; NotifyEvent
// turns it back into an index when the result arrives. -1 when the data set is closed.
int64_t Tfr_List::CurrentRowID() const {
    TNDataSet* Lines = DataSet();
    return Lines != nullptr && Lines->Active() ? Lines->GetCurrentRowID() : -1;
}

// The result is never null: without a current line it is a bare root element named after the
// editor, or "ROW" when there is no editor name.
XmlElement Tfr_List::CurrentRowXML() {
    XmlElement Row = Xmlutils::CreateDocumentWithRoot(FEditorName.empty() ? "ROW" : FEditorName);
    TNDataSet* Lines = DataSet();
    if (Lines == nullptr || !Lines->Active() || Lines->IsEmpty())
        return Row;
    Lines->CheckBrowseMode();
    const int StoreRow = CurrentStoreRow();
    if (StoreRow >= 0)
        Store()->GetXMLRow(StoreRow, Row);
    return Row;
}

void Tfr_List::Changed() {
    // Set before the handler runs, so OnChange already sees the list as modified.
    FModified = true;
    if (OnChange)
        OnChange(this);
}

void Tfr_List::OpenLineDocument(const std::string& ChildName, const std::string& DocAction,
                                const XmlElement& Row, int64_t RowID) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr || FEditorName.empty())
        return;
    // One document per child name: if it is already open it is only shown again, and the Row and
    // DocAction passed in are not used.
    if (ComPtr<IClientObject> Open = Obj->Get_Children(ChildName)) {
        Open->Show();
        return;
    }
    TStringList Params;
    Params.SetCommaText(FEditParams);
    // FEditParams "A=1" with DocAction "Insert" gives "A=1,DocAction=Insert". The same mark goes
    // on Row below, and NotifyEvent strips it before the row reaches the store.
    if (!DocAction.empty())
        Params.SetValues("DocAction", DocAction);
    ComPtr<IDocument> Doc = Obj->Kernel().CreateObject(FEditorName, Obj, ChildName, Params.CommaText());
    if (!Doc)
        throw Exception("Объект не загружен");
    if (!DocAction.empty())
        Row.SetAttribute("DocAction", DocAction);
    // The entry is replaced if the name was used before, and written before the document is shown:
    // NotifyEvent recognises a sender only by this list, so a result raised during Show would
    // otherwise be ignored.
    std::erase_if(FOpenLines, [&](const auto& Entry) { return Entry.first == ChildName; });
    FOpenLines.emplace_back(ChildName, RowID);
    Doc->SetXMLData(Row.Xml());
    Doc->Show();
}

void Tfr_List::NewRecord() {
    if (FReadOnly)
        return;
    TNDataSet* Lines = DataSet();
    // Without a child document the new line is started in the grid itself, if that is allowed;
    // otherwise nothing happens.
    if (FSpawnKind != lskChildDocument || FEditorName.empty()) {
        if (Lines != nullptr && FEditInGrid)
            Lines->Append();
        return;
    }
    if (Lines != nullptr && Lines->Active())
        Lines->CheckBrowseMode();
    XmlElement Row = Xmlutils::CreateDocumentWithRoot(FEditorName);
    // Lets the list's owner put starting values into the blank row before the document receives
    // it.
    if (OnGetXML)
        OnGetXML(this, Row);
    OpenLineDocument(FEditorName + "_line_new", "Insert", Row, -1);
}

void Tfr_List::NewCopyRecord() {
    if (FReadOnly || FSpawnKind != lskChildDocument || FEditorName.empty())
        return;
    XmlElement Row = CurrentRowXML();
    // Key and version belong to the source line. They are taken off so that the copy does not
    // carry its identity when it is added.
    if (!FKeyFieldName.empty())
        Row.RemoveAttribute(FKeyFieldName);
    if (!FVersionFieldName.empty())
        Row.RemoveAttribute(FVersionFieldName);
    if (OnGetXML)
        OnGetXML(this, Row);
    OpenLineDocument(FEditorName + "_line_new", "Insert", Row, -1);
}

void Tfr_List::EditRecord() {
    TNDataSet* Lines = DataSet();
    if (Lines == nullptr || !Lines->Active() || Lines->IsEmpty())
        return;
    if (FSpawnKind != lskChildDocument || FEditorName.empty()) {
        if (FEditInGrid && !FReadOnly)
            Lines->Edit();
        return;
    }
    XmlElement Row = CurrentRowXML();
    if (OnGetXML)
        OnGetXML(this, Row);
    // Editor "LINE" and row ID 7 give "LINE_line_7", so different lines can be open at once, while
    // new and copied lines share "LINE_line_new".
    const std::string ChildName = FEditorName + "_line_" + IntToStr(CurrentRowID());
    OpenLineDocument(ChildName, FReadOnly ? "View" : "", Row, CurrentRowID());
}

void Tfr_List::DeleteRecord() {
    TNDataSet* Lines = DataSet();
    if (FReadOnly || Lines == nullptr || !Lines->Active() || Lines->IsEmpty())
        return;
    bool Allow = true;
    // The handler sees the row while it still exists and can refuse by clearing Allow; then
    // nothing is deleted and Changed is not called.
    if (OnBeforeDeleteRow)
        OnBeforeDeleteRow(this, CurrentRowXML(), CurrentRowID(), Allow);
    if (!Allow)
        return;
    Lines->Delete();
    Changed();
}

void Tfr_List::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                           bool& Handled) {
    // The base frame goes first; an event it has handled is not looked at again.
    TStdFrame::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Handled || Sender == nullptr)
        return;
    auto It = std::find_if(FOpenLines.begin(), FOpenLines.end(),
                           [&](const auto& Entry) { return Entry.first == Sender->Name(); });
    if (It == FOpenLines.end())
        return;
    Handled = true;
    // Copied out now, because the handlers and store calls below may change FOpenLines and leave
    // It invalid.
    const int64_t RowID = It->second;
    // Any other event from a line's document ends the tracking without touching the lines.
    if (EventCode != hecResult) {
        FOpenLines.erase(It);
        return;
    }
    ComPtr<IDocument> Doc = ComPtr<IClientObject>(Sender).As<IDocument>();
    if (!Doc)
        return;
    TNDataStore* S = Store();
    TNDataSet* Lines = DataSet();
    // When the lines are not local, the list is loaded again under the editor's name instead of
    // being patched from the document's XML.
    if (!FLocal) {
        Stdlistform::LoadDataStore(S, FEditorName);
        Changed();
        return;
    }
    XmlElement Row = Xmlutils::LoadFromXML(Doc->XMLData());
    if (!Row || S == nullptr)
        return;
    Row.RemoveAttribute("DocAction");
    bool Allow = true;
    // A new line is appended and made current. If a handler clears Allow, here or for an update,
    // the entry stays in FOpenLines, so a later result from the same document is still recognised.
    if (RowID < 0) {
        if (OnBeforeAddRow)
            OnBeforeAddRow(this, Row, -1, Allow);
        if (!Allow)
            return;
        const int Added = S->AddXMLRow(Row);
        if (Lines != nullptr && Lines->Active())
            Lines->LocateByRowID(S->GetRowID(Added));
    } else {
        // The index is looked up only now, since rows may have moved while the document was open.
        // A line deleted meanwhile is not found, and its result is dropped.
        const int StoreRow = S->GetByRowID(RowID);
        if (StoreRow < 0)
            return;
        if (OnBeforeUpdateRow)
            OnBeforeUpdateRow(this, Row, RowID, Allow);
        if (!Allow)
            return;
        S->SetXMLRow(StoreRow, Row);
    }
    // The line is in: the document may close and forget it.
    FOpenLines.erase(std::find_if(FOpenLines.begin(), FOpenLines.end(),
                                  [&](const auto& Entry) { return Entry.first == Sender->Name(); }));
    // Reached only once the store has taken the row; a refused or unreadable result does not mark
    // the list as modified.
    Changed();
}
