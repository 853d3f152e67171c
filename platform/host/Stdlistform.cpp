/*
 * Shows the records of a server reference in a grid, opens them as child documents and, in picker
 * mode, hands chosen ones back. Init comes before showing: it sets the mode and the data store and
 * restores filters and settings, then FormShow loads the rows. RefreshList is the common path for
 * reloads after a filter change, a deletion or a saved child. Select copies the chosen rows out of
 * cds, and GetFieldValues answers from that copy. The document list adds date and status filters,
 * which become request parameters just before loading.
 */
#include "platform/host/Stdlistform.h"

#include "platform/host/Clientobject.h"
#include "platform/db/Dbutils.h"
#include "platform/db/Nstringutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/HostDetail.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Lumoutils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>

namespace Stdlistform {

// The store's provider name wins over RefName. Each parameter with a name becomes an attribute, so
// "DATE_FROM=x" sends DATE_FROM with the value x; lines without a name are skipped.
XmlElement ListRequest(const TNDataStore& Store, const std::string& RefName) {
    XmlElement Request =
        RequestXML::Reference(Store.ProviderName().empty() ? RefName : Store.ProviderName(), "list");
    const TStringList& Params = Store.Params();
    for (int I = 0; I < Params.Count(); ++I) {
        const std::string Name = Params.Names(I);
        if (!Name.empty())
            Request.SetAttribute(Name, Params.ValueFromIndex(I));
    }
    return Request;
}

void LoadDataStore(TNDataStore* Store, const std::string& RefName) {
    if (Store == nullptr)
        return;
    // The reply is fetched and parsed before the store is touched, so an exception on the way
    // leaves the old rows in it.
    XmlElement Request = ListRequest(*Store, RefName);
    XmlElement Reply = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    Store->PutXMLData(Reply);
    Store->SetActive(true);
}

} // namespace Stdlistform

// ---- TStdListForm ----

TAction* TStdListForm::NewListAction(const std::string& Name, const std::string& Caption,
                                     bool Visible) {
    TAction* Action = HostDetail::NewListedAction(this, ActionList, Name, Caption);
    Action->SetVisible(Visible);
    return Action;
}

TStdListForm::TStdListForm(TComponent* AOwner) : TStdCustomForm(AOwner) {
    SetWidth(600);
    SetHeight(400);
    // The tie order must match the chain NewDataChain returns: store, dataset, source. The
    // handlers set next read ActionList when they run, so no data event may fire before it is
    // created below.
    std::tie(OwnDataStore, cds, ds) = HostDetail::NewDataChain(this, "DataStore", "cds", "ds");
    // The idle loop's update of the actions, run when the records change.
    ds->OnDataChange = [this](TObject*, TField* Field) {
        // A null Field means the record as a whole changed or moved; a change to one field does
        // not touch the actions.
        if (Field == nullptr)
            ActionList->UpdateAll();
    };
    ds->OnStateChange = [this](TObject*) { ActionList->UpdateAll(); };

    ActionList = NewComponent<TActionList>(this);
    ActionList->SetName("ActionList");
    NewAction = NewListAction("NewAction", "Добавить", true);
    NewCopyAction = NewListAction("NewCopyAction", "Добавить копированием", false);
    EditAction = NewListAction("EditAction", "Редактировать", true);
    DeleteAction = NewListAction("DeleteAction", "Удалить", true);
    RefreshAction = NewListAction("RefreshAction", "Обновить", true);
    SelectAction = NewListAction("SelectAction", "Выбрать", false);
    CancelAction = NewListAction("CancelAction", "Отмена", false);
    SetupAction = NewListAction("SetupAction", "Настройка списка", true);
    act_RestoreFilter = NewListAction("act_RestoreFilter", "Восстановить фильтр", false);
    FilterPnlAction = NewListAction("FilterPnlAction", "Панель фильтра", false);
    // Each lambda calls a virtual handler, so derived forms change an action by overriding the
    // method and need not bind it again.
    NewAction->OnExecute = [this](TObject* S) { NewActionExecute(S); };
    NewAction->OnUpdate = [this](TObject* S) { NewActionUpdate(S); };
    NewCopyAction->OnExecute = [this](TObject* S) { NewCopyActionExecute(S); };
    NewCopyAction->OnUpdate = [this](TObject* S) { NewCopyActionUpdate(S); };
    EditAction->OnExecute = [this](TObject* S) { EditActionExecute(S); };
    EditAction->OnUpdate = [this](TObject* S) { EditActionUpdate(S); };
    DeleteAction->OnExecute = [this](TObject* S) { DeleteActionExecute(S); };
    DeleteAction->OnUpdate = [this](TObject* S) { DeleteActionUpdate(S); };
    RefreshAction->OnExecute = [this](TObject* S) { RefreshActionExecute(S); };
    SelectAction->OnExecute = [this](TObject* S) { SelectActionExecute(S); };
    SelectAction->OnUpdate = [this](TObject* S) { SelectActionUpdate(S); };
    CancelAction->OnExecute = [this](TObject* S) { CancelActionExecute(S); };
    act_RestoreFilter->OnExecute = [this](TObject* S) { act_RestoreFilterExecute(S); };
    FilterPnlAction->OnExecute = [this](TObject* S) { FilterPnlActionExecute(S); };
    // Setting up columns has no window here; the action stays for forms that refuse it.
    SetupAction->OnExecute = [](TObject*) {};

    ToolBar = HostDetail::NewTopToolBar(this);
    NewButton = HostDetail::NewActionButton(this, ToolBar, "NewButton", NewAction);
    NewCopyButton = HostDetail::NewActionButton(this, ToolBar, "NewCopyButton", NewCopyAction);
    EditButton = HostDetail::NewActionButton(this, ToolBar, "EditButton", EditAction);
    DeleteButton = HostDetail::NewActionButton(this, ToolBar, "DeleteButton", DeleteAction);
    RefreshButton = HostDetail::NewActionButton(this, ToolBar, "RefreshButton", RefreshAction);

    // Starts empty and hidden; FilterPnlAction toggles it, and TStdDocListForm puts its filter
    // controls on it.
    pnl_StdListFilter = NewControl<TPanel>(this);
    pnl_StdListFilter->SetName("pnl_StdListFilter");
    pnl_StdListFilter->SetCaption("");
    pnl_StdListFilter->SetParent(this);
    pnl_StdListFilter->SetAlign(alTop);
    pnl_StdListFilter->SetVisible(false);

    // Holds the picker's two buttons and stays hidden until ApplyMode finds the form in picker
    // mode.
    pnlReference = NewControl<TPanel>(this);
    pnlReference->SetName("pnlReference");
    pnlReference->SetCaption("");
    pnlReference->SetParent(this);
    pnlReference->SetHeight(41);
    pnlReference->SetAlign(alBottom);
    pnlReference->SetVisible(false);
    btnSelect = NewControl<TButton>(this);
    btnSelect->SetName("btnSelect");
    btnSelect->SetParent(pnlReference);
    btnSelect->SetAction(SelectAction);
    // Enter presses this button, and Esc presses btnCancel below.
    btnSelect->SetDefault(true);
    btnCancel = NewControl<TButton>(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(pnlReference);
    btnCancel->SetAction(CancelAction);
    btnCancel->SetCancel(true);

    mnu_popup = NewComponent<TPopupMenu>(this);
    mnu_popup->SetName("mnu_popup");
    // The menu shares the toolbar's actions, so captions and enabled states stay the same in both
    // places.
    for (TAction* Action : {NewAction, NewCopyAction, EditAction, DeleteAction, RefreshAction}) {
        auto* Item = NewComponent<TMenuItem>(this);
        Item->SetAction(Action);
        mnu_popup->Items()->Add(Item);
    }

    Grid = NewControl<TNDBGrid>(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    // Takes the room that the toolbar and the panels leave.
    Grid->SetAlign(alClient);
    Grid->SetDataSource(ds);
    Grid->SetReadOnly(true);
    Grid->SetPopupMenu(mnu_popup);
    Grid->OnDblClick = [this](TObject* S) { GridDblClick(S); };
    Grid->OnGetCellParams = [this](TObject* S, TColumnEh* Column, TFont* AFont, TColor& Background,
                                   TGridDrawState State) {
        GridGetCellParams(S, Column, AFont, Background, State);
    };
}

TStdListForm::~TStdListForm() {
    // Runs here, while this class's own members still exist for the destroy handler.
    DoDestroy();
    // The components go one by one from here; nothing may update the actions meanwhile.
    ds->OnDataChange = nullptr;
    ds->OnStateChange = nullptr;
}

void TStdListForm::Init(const std::string& AEditorName, IClientObject* AObj,
                        const std::string& AEditParams, bool AIsReference) {
    FEditorName = AEditorName;
    FEditParams = AEditParams;
    FIsReference = AIsReference;
    SetObj(AObj);
    // Must come before the two reads below, which look into the parsed parameter text. Just the
    // exact value "1" switches a flag on.
    SetParamText(AEditParams);
    FMultiSelect = GetFormParamValue("MULTISELECT") == "1";
    FRefReadOnly = GetFormParamValue("READONLY") == "1";
    // A provider name set before Init, for example in a derived constructor, is kept.
    if (OwnDataStore->ProviderName().empty())
        OwnDataStore->SetProviderName(AEditorName);
    // The reference object's store replaces the form's own, but a store that someone set earlier
    // through SetDataStore stays.
    if (auto* Ref = dynamic_cast<TStdReferenceObject*>(AObj);
        Ref != nullptr && Ref->DataStore() != nullptr && DataStore() == OwnDataStore)
        SetDataStore(Ref->DataStore());
    ApplyMode();
    // The initial filter first: the user's saved filter values go over it.
    InitFilterParams();
    RestoreParams();
}

void TStdListForm::SetDataStore(TNDataStore* Store) {
    if (Store == nullptr || Store == cds->DataStore())
        return;
    // The dataset must be closed while its store changes, and it is opened again only if it was
    // open before. A null store or the present one changes nothing.
    const bool WasOpen = cds->Active();
    cds->Close();
    cds->SetDataStore(Store);
    if (WasOpen)
        cds->Open();
}

void TStdListForm::ApplyMode() {
    pnlReference->SetVisible(FIsReference);
    SelectAction->SetVisible(FIsReference);
    CancelAction->SetVisible(FIsReference);
    TDBGridOptions Options = Grid->Options();
    // Marking several rows needs both flags; a plain list stays single even when MULTISELECT is 1.
    if (FIsReference && FMultiSelect)
        Options.Include(dgMultiSelect);
    else
        Options.Exclude(dgMultiSelect);
    Grid->SetOptions(Options);
}

// READONLY counts in picker mode alone. Editing is not blocked through this method:
// EditActionExecute opens the document with "View" instead.
bool TStdListForm::EditingAllowed() const {
    return !(FIsReference && FRefReadOnly);
}

int64_t TStdListForm::CurrentID() const {
    // 0 stands for no record: a closed or empty dataset, a missing ID field or a null ID.
    if (!cds->Active() || cds->IsEmpty())
        return 0;
    TField* Field = cds->FindField("ID");
    return Field == nullptr || Field->IsNull() ? 0 : Field->AsLargeInt();
}

// ---- Loading ----

void TStdListForm::SetParamsDataStore() {}

void TStdListForm::InitFilterParams() {}

bool TStdListForm::GetFilterAutoRefresh() {
    return true;
}

bool TStdListForm::GetAutoOpen() {
    return true;
}

// Both answers must be true for a load on showing, while a filter change asks GetFilterAutoRefresh
// alone.
bool TStdListForm::GetIsAutoRefresh() {
    return GetAutoOpen() && GetFilterAutoRefresh();
}

void TStdListForm::RefreshList(bool AFromFirst) {
    Lumoutils::TWaitCursor Wait;
    // The position is read before the dataset is closed or reloaded; afterwards it would be lost.
    const int64_t KeepID = AFromFirst ? 0 : CurrentID();
    const bool HadRecord = !AFromFirst && cds->Active() && !cds->IsEmpty();
    // Comes before loading because ListRequest builds the request from the store's parameters.
    SetParamsDataStore();
    TNDataStore* Store = DataStore();
    // The form's own store is filled by a server request. A store from elsewhere reloads through
    // its own hook, OnRefresh before OnRefetch, and with neither its present rows are shown again.
    if (Store == OwnDataStore) {
        cds->Close();
        // Fields the form declared are the store's columns even before a row arrives.
        if (Store->FieldDefs().Count() == 0)
            for (TField* Field : cds->Fields())
                if (Field->FieldKind() == fkData)
                    Store->AddFieldDef(Field->FieldName(), Field->DataType(), Field->Size());
        Stdlistform::LoadDataStore(Store, FEditorName);
    } else if (Store->OnRefresh) {
        Store->Refresh();
    } else if (Store->OnRefetch) {
        Store->Refetch();
    }
    Store->SetActive(true);
    // After the own-store branch cds is closed and must be opened; with another store it may still
    // be open and just rereads.
    if (cds->Active())
        cds->Refresh();
    else
        cds->Open();
    // The marks point at rows from before the reload.
    Grid->SelectedRows().Clear();
    // Returns to the record with the same ID. If 42 was current and has been deleted, Locate fails
    // and the first row becomes current.
    if (HadRecord && cds->FindField("ID") != nullptr && cds->Locate("ID", Variant(KeepID)))
        return;
    cds->First();
}

void TStdListForm::FilterControlClick(TObject*) {
    // Does nothing while the list is closed, so InitFilterParams can set filter controls during
    // Init without starting a request.
    if (cds->Active() && GetFilterAutoRefresh())
        RefreshList(true);
}

void TStdListForm::FormShow(TObject* Sender) {
    // The inherited call restores saved parameters if Init has not done so, which must happen
    // before the first load uses them.
    TStdCustomForm::FormShow(Sender);
    // A form shown again must not offer the choice from last time.
    ClearResult();
    // Without automatic loading, a store that already has data is just opened for display, with no
    // request.
    if (GetIsAutoRefresh())
        RefreshList(true);
    else if (DataStore()->Active() && !cds->Active())
        cds->Open();
}

void TStdListForm::SaveParams() {
    TStdCustomForm::SaveParams();
    // The column layout has its own key, the form's key plus ".Grid", and LoadParams must use the
    // same one.
    Grid->SaveColumnsLayout(GetFormRegistryKey() + ".Grid");
}

void TStdListForm::LoadParams() {
    TStdCustomForm::LoadParams();
    Grid->RestoreColumnsLayout(GetFormRegistryKey() + ".Grid");
}

// ---- Editing ----

std::string TStdListForm::GetEditParams() {
    return std::string();
}

// For an editor named "Fund" this gives "Fund_new", "Fund_copy_42" or "Fund_42". Viewing and
// editing share the last form, so one record has one child whichever way it is opened.
std::string TStdListForm::DocumentChildName(const std::string& ADocAction, int64_t AID) const {
    if (ADocAction == "Insert")
        return FEditorName + "_new";
    if (ADocAction == "InsertCopy")
        return FEditorName + "_copy_" + IntToStr(AID);
    return FEditorName + "_" + IntToStr(AID);
}

void TStdListForm::OpenDocument(const std::string& ADocAction, int64_t AID) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr || FEditorName.empty())
        return;
    const std::string ChildName = DocumentChildName(ADocAction, AID);
    // A child already open under this name is brought up again; no second document is created.
    if (ComPtr<IClientObject> Open = Obj->Get_Children(ChildName)) {
        Open->Show();
        return;
    }
    TStringList Params;
    Params.SetCommaText(GetEditParams());
    // Plain editing passes no DocAction at all.
    if (!ADocAction.empty())
        Params.SetValues("DocAction", ADocAction);
    ComPtr<IDocument> Doc = Obj->Kernel().CreateObject(FEditorName, Obj, ChildName, Params.CommaText());
    if (!Doc)
        throw Exception("Объект не загружен");
    // Remembered before Show, so NotifyEvent recognises the child from its first event. Names are
    // stored, not pointers, so the set does not keep documents alive.
    FDocumentChildren.insert(ChildName);
    // Only a new record starts from NewDocumentXML; a copy loads its source record by AID, with
    // DocAction telling the document that it is a copy.
    if (ADocAction == "Insert")
        Doc->SetXMLData(NewDocumentXML());
    else
        Doc->Load(AID);
    Doc->Show();
}

std::string TStdListForm::NewDocumentXML() {
    return std::string();
}

void TStdListForm::NewActionExecute(TObject*) {
    OpenDocument("Insert", 0);
}

void TStdListForm::NewActionUpdate(TObject*) {
    NewAction->SetEnabled(EditingAllowed() && !FEditorName.empty());
}

void TStdListForm::NewCopyActionExecute(TObject*) {
    if (!cds->Active() || cds->IsEmpty())
        return;
    OpenDocument("InsertCopy", CurrentID());
}

void TStdListForm::NewCopyActionUpdate(TObject*) {
    NewCopyAction->SetEnabled(EditingAllowed() && !FEditorName.empty() && cds->Active() &&
                              !cds->IsEmpty());
}

void TStdListForm::EditActionExecute(TObject*) {
    if (!cds->Active() || cds->IsEmpty())
        return;
    // In a read-only picker the document opens with "View", otherwise with no action name.
    OpenDocument(FIsReference && FRefReadOnly ? "View" : "", CurrentID());
}

void TStdListForm::EditActionUpdate(TObject*) {
    EditAction->SetEnabled(!FEditorName.empty() && cds->Active() && !cds->IsEmpty());
}

void TStdListForm::DeleteActionExecute(TObject*) {
    if (!cds->Active() || cds->IsEmpty())
        return;
    std::vector<TBookmark> Rows;
    // Marked rows are copied first, because the loop below moves the dataset; with none marked,
    // the current record is taken.
    TBMListEh& Marked = Grid->SelectedRows();
    for (int I = 0; I < Marked.Count(); ++I)
        Rows.push_back(Marked[I]);
    if (Rows.empty())
        Rows.push_back(cds->GetBookmark());
    const std::string Question = Rows.size() == 1
                                     ? "Удалить запись?"
                                     : "Удалить выбранные записи (" + IntToStr(int64_t(Rows.size())) + ")?";
    if (Utils::ShowMessage(Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    XmlElement Task = Xmlutils::CreateDocumentWithRoot("TASK");
    XmlElement Single;
    // One REFERENCE element is built for each row, and Single keeps the last. For one row that
    // element is sent by itself; for three, the TASK with all three goes as one request.
    for (const TBookmark& Row : Rows) {
        cds->GotoBookmark(Row);
        XmlElement Request = Task.AppendElement("REFERENCE");
        Request.SetAttribute("ref_name", FEditorName);
        Request.SetAttribute("action", "delete");
        Request.SetAttribute("ID", IntToStr(CurrentID()));
        // Sent along only when the list has such a field.
        if (TField* Version = cds->FindField("VERSION"))
            Request.SetAttribute("VERSION", Version->AsString());
        Single = Request;
    }
    Servintf::ExecXML(Rows.size() == 1 ? Single : Task);
    // Keeps the place if the current record is still there, otherwise goes to the first row.
    RefreshList(false);
}

void TStdListForm::DeleteActionUpdate(TObject*) {
    DeleteAction->SetEnabled(EditingAllowed() && !FEditorName.empty() && cds->Active() &&
                             !cds->IsEmpty());
}

void TStdListForm::RefreshActionExecute(TObject*) {
    RefreshList(false);
}

void TStdListForm::SelectActionExecute(TObject*) {
    // With nothing chosen the window stays open.
    if (!Select())
        return;
    // A modal form just sets its result and leaves the rest to whoever runs it. Otherwise the
    // event must go out before Close, so the receiver can read the result while the form is still
    // open.
    if (IsModal()) {
        SetModalResult(mrOk);
        return;
    }
    DispatchEvent(hecResult);
    Close();
}

void TStdListForm::SelectActionUpdate(TObject*) {
    SelectAction->SetEnabled(FIsReference && cds->Active() && !cds->IsEmpty());
}

void TStdListForm::CancelActionExecute(TObject*) {
    // After a cancel GetFieldValues returns null, even if a choice had been made before.
    ClearResult();
    if (IsModal())
        SetModalResult(mrCancel);
    else
        Close();
}

void TStdListForm::act_RestoreFilterExecute(TObject*) {
    // Puts the initial filter back and reloads once, if the list is open and filters reload by
    // themselves.
    InitFilterParams();
    FilterControlClick(nullptr);
}

void TStdListForm::FilterPnlActionExecute(TObject*) {
    pnl_StdListFilter->SetVisible(!pnl_StdListFilter->Visible());
}

void TStdListForm::GridDblClick(TObject*) {
    if (FIsReference)
        SelectAction->Execute();
    else
        EditAction->Execute();
}

void TStdListForm::GridGetCellParams(TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {}

void TStdListForm::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                               bool& Handled) {
    // Reference edits and frames on the form get the event first; the list looks at it only if
    // none of them took it.
    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Handled);
    // Events from objects this list did not open are left unhandled for others.
    if (Handled || Sender == nullptr || !FDocumentChildren.contains(Sender->Name()))
        return;
    if (EventCode != hecResult)
        return;
    // The ID is read from the child before the reload; 0 means the sender is no document or has no
    // ID yet.
    int64_t SavedID = 0;
    if (ComPtr<IDocument> Doc = ComPtr<IClientObject>(Sender).As<IDocument>())
        SavedID = Doc->Get_ID();
    RefreshList(false);
    // The reload kept the old position, so a newly saved record has to be looked up to become
    // current. If the filter hides it, the position stays.
    if (SavedID != 0 && cds->FindField("ID") != nullptr)
        cds->Locate("ID", Variant(SavedID));
    Handled = true;
}

// ---- The result ----

void TStdListForm::SetRefReadOnly(bool Value) {
    FRefReadOnly = Value;
}

void TStdListForm::SetRefMultiSelect(bool Value) {
    FMultiSelect = Value;
    // The grid's marking option depends on this flag and has to be set again.
    ApplyMode();
}

void TStdListForm::ClearResult() {
    FHasResult = false;
    FResultFields.clear();
    FResultRows.clear();
}

std::vector<TBookmark> TStdListForm::ChosenRecords() {
    std::vector<TBookmark> Rows;
    if (FMultiSelect) {
        TBMListEh& Marked = Grid->SelectedRows();
        for (int I = 0; I < Marked.Count(); ++I)
            Rows.push_back(Marked[I]);
    }
    // Without multiple choice this is the current record, whatever is marked; with it, the current
    // record stands in when no row is marked.
    if (Rows.empty() && !cds->IsEmpty())
        Rows.push_back(cds->GetBookmark());
    return Rows;
}

void TStdListForm::AddResultRecord() {
    // Values follow the order of cds->Fields(), the same order Select uses for FResultFields, so
    // one column index fits both.
    std::vector<TFieldData> Row;
    for (TField* Field : cds->Fields())
        Row.push_back(Field->Data());
    FResultRows.push_back(std::move(Row));
}

bool TStdListForm::Select() {
    ClearResult();
    if (!cds->Active() || cds->IsEmpty())
        return false;
    for (TField* Field : cds->Fields())
        FResultFields.push_back(Field->FieldName());
    // Virtual: the tree form answers with its checked nodes here. It is called before controls are
    // disabled and may move the dataset, but puts it back.
    const std::vector<TBookmark> Rows = ChosenRecords();
    const TBookmark Current = cds->GetBookmark();
    cds->DisableControls();
    // Copies each chosen row while the dataset walks over them, then returns to the starting
    // record. A bookmark that is no longer valid is skipped, and if no row is left the result is
    // false.
    for (const TBookmark& Row : Rows) {
        if (!cds->BookmarkValid(Row))
            continue;
        cds->GotoBookmark(Row);
        AddResultRecord();
    }
    if (cds->BookmarkValid(Current))
        cds->GotoBookmark(Current);
    cds->EnableControls();
    FHasResult = !FResultRows.empty();
    return FHasResult;
}

std::string TStdListForm::GetFieldNames() {
    TStringList Names;
    for (TField* Field : cds->Fields())
        Names.Add(Field->FieldName());
    return Names.CommaText();
}

Variant TStdListForm::GetFieldValues(const std::string& FieldName) {
    if (!FHasResult)
        return Variant::MakeNull();
    // Field names are compared without regard to case.
    auto It = std::find_if(FResultFields.begin(), FResultFields.end(),
                           [&](const std::string& Name) { return SameText(Name, FieldName); });
    if (It == FResultFields.end())
        return Variant::MakeNull();
    const std::size_t Column = static_cast<std::size_t>(It - FResultFields.begin());
    // One row gives its plain value, or null.
    if (FResultRows.size() == 1) {
        const TFieldData& Value = FResultRows[0][Column];
        return Value.Null ? Variant::MakeNull() : Variant(Value.Text);
    }
    // Several rows give comma text with one entry per row. A null becomes an empty entry, so the
    // values 5, null and 7 keep three places and columns still match row by row.
    TStringList Values;
    for (const auto& Row : FResultRows)
        Values.Add(Row[Column].Null ? std::string() : Row[Column].Text);
    return Variant(Values.CommaText());
}

bool TStdListForm::Select(const std::string& KeyFields, const Variant& KeyValues) {
    // KeyFields is looked up as one field name, so a list of several fields finds nothing and
    // returns false.
    if (!cds->Active() || cds->FindField(Trim(KeyFields)) == nullptr)
        return false;
    TStringList Keys;
    Keys.SetCommaText(VarToStr(KeyValues));
    TBMListEh& Marked = Grid->SelectedRows();
    // In multiple choice the keys replace the earlier marks.
    if (FMultiSelect)
        Marked.Clear();
    const TBookmark Current = cds->GetBookmark();
    TBookmark First;
    for (int I = 0; I < Keys.Count(); ++I) {
        const std::string Key = Trim(Keys[I]);
        // Blank keys and keys without a record are passed over; the others still count.
        if (Key.empty() || !cds->Locate(Trim(KeyFields), Variant(Key)))
            continue;
        if (First.IsNull())
            First = cds->GetBookmark();
        if (FMultiSelect)
            Marked.SetCurrentRowSelected(true);
    }
    // A single choice is shown by moving to the first key found, while with multiple choice the
    // marks show it and the current record stays. For keys "5,7" in single choice the list stands
    // on 5.
    const TBookmark Back = First.IsNull() || FMultiSelect ? Current : First;
    if (cds->BookmarkValid(Back))
        cds->GotoBookmark(Back);
    // One key found is enough for true.
    return !First.IsNull();
}

void TStdListForm::SelectRows(const std::string& IDs) {
    if (!cds->Active() || cds->FindField("ID") == nullptr)
        return;
    TStringList List;
    List.SetCommaText(IDs);
    TBMListEh& Marked = Grid->SelectedRows();
    // Old marks go even if none of the new IDs is found.
    Marked.Clear();
    const TBookmark Current = cds->GetBookmark();
    TBookmark First;
    for (int I = 0; I < List.Count(); ++I)
        if (!Trim(List[I]).empty() && cds->Locate("ID", Variant(Trim(List[I])))) {
            // Locate has just made the row current, and marking works on the current row.
            Marked.SetCurrentRowSelected(true);
            if (First.IsNull())
                First = cds->GetBookmark();
        }
    // A single choice is the current record: it stays on the row marked.
    const TBookmark Back = FMultiSelect || First.IsNull() ? Current : First;
    if (cds->BookmarkValid(Back))
        cds->GotoBookmark(Back);
}

std::string TStdListForm::GetSelectedRows() {
    TStringList IDs;
    if (!cds->Active())
        return std::string();
    TBMListEh& Marked = Grid->SelectedRows();
    const TBookmark Current = cds->GetBookmark();
    // Reads each ID by going to the marked row, so the dataset moves and is put back afterwards.
    // The current record is not added when nothing is marked.
    for (int I = 0; I < Marked.Count(); ++I) {
        cds->GotoBookmark(Marked[I]);
        IDs.Add(IntToStr(CurrentID()));
    }
    if (cds->BookmarkValid(Current))
        cds->GotoBookmark(Current);
    return IDs.CommaText();
}

// ---- TStdDocListForm ----

TStdDocListForm::TStdDocListForm(TComponent* AOwner) : TStdListForm(AOwner) {
    mnu_popup->OnPopup = [this](TObject* S) { mnu_popupPopup(S); };

    cdsDocStatus_Name = Dbutils::AddStringField(cds, "DocStatus_Name", 100, "Состояние");
    // Being calculated, the field is filled by cdsCalcFields, and RefreshList, which declares data
    // fields alone, leaves it out of the store's columns.
    cdsDocStatus_Name->SetFieldKind(fkCalculated);
    cdsLineState = Dbutils::AddLargeintField(cds, "LINE_STATE");
    cdsLineState->SetFieldKind(fkCalculated);
    cdsLineState->SetVisible(false);
    act_HeadersMode =
        HostDetail::NewListedAction(this, ActionList, "act_HeadersMode", "Только заголовки документов");
    // Hidden and disabled until a form that wants it turns it on.
    act_HeadersMode->SetVisible(false);
    act_HeadersMode->SetEnabled(false);
    act_HeadersMode->OnExecute = [this](TObject*) { SetHeadersMode(!FHeadersMode); };
    cds->OnCalcFields = [this](TDataSet* DataSet) { cdsCalcFields(DataSet); };
    Dbutils::AddColumn(Grid, "DocStatus_Name");

    // One handler serves the three filter fields, so a change in any of them reloads an open list.
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    const TControlSlot Label = TControlSlot::Of<TLabel>();
    TFormBuilder B(this, pnl_StdListFilter);
    B.LabelsBeside(28, 90).Rows({
        {.Control = Label, .Name = "lblDocDate", .Caption = "Дата создания", .At = {8, 8, 90}},
        {.Control = edtDocDateFrom, .Name = "edtDocDateFrom", .At = {132, 4, 85}, .Label = Label,
         .LabelCaption = "с:", .OnChange = Filter},
        {.Control = edtDocDateTo, .Name = "edtDocDateTo", .At = {252, 4, 85}, .Label = Label,
         .LabelCaption = "по:", .OnChange = Filter},
    });
    B.LabelsBeside(80, 90).Rows({
        {.Control = edtDocStatus, .Name = "edtDocStatus", .At = {424, 4, 240}, .Label = Label,
         .LabelCaption = "Состояние:", .Picker = {"DISPSTATUS", "ID", "CAPTION", "MULTISELECT=1"},
         .OnChange = Filter},
    });
}

void TStdDocListForm::cdsCalcFields(TDataSet* DataSet) {
    // A list whose rows carry no status shows none.
    const TField* Status = DataSet->FindField("DISPSTATUS_ID");
    const TDataSet* Statuses = PlanningDM().cdsDispStatus;
    // Finds the caption in the shared status list by the row's status ID; a null status or a
    // closed status list gives an empty text.
    cdsDocStatus_Name->SetAsString(
        Status == nullptr || Status->IsNull() || !Statuses->Active()
            ? std::string()
            : VarToStr(PlanningDM().cdsDispStatus->Lookup("ID", Status->Value(), "CAPTION")));
}

void TStdDocListForm::SetHeadersMode(bool Value) {
    FHeadersMode = Value;
    act_HeadersMode->SetChecked(Value);
    // Removing the filter brings the hidden rows back without a new request.
    if (!Value) {
        cds->SetRowFilter(nullptr);
        return;
    }
    cds->SetRowFilter([](const TNDataStore& Store, int Row) {
        const int Line = Store.GetFieldIndex("LINE_NUMBER");
        return Line < 0 || StrToInt64Def(Store.GetAsString(Row, Line), 0) <= 1;
    });
}

void TStdDocListForm::PutDataStoreParam(const std::string& Name, const std::string& Value) {
    TStringList& Params = DataStore()->Params();
    // The old entry is removed first, so an empty value takes the parameter out of the request and
    // repeated calls do not pile up entries.
    const int Index = Params.IndexOfName(Name);
    if (Index >= 0)
        Params.Delete(Index);
    if (!Value.empty())
        Params.Add(Name + "=" + Value);
}

std::string TStdDocListForm::DateParamText(TDateTime Value) {
    // A date of zero or less means not set; the empty text then makes PutDataStoreParam drop that
    // limit.
    return double(Value) <= 0 ? std::string() : Nstringutils::DateTimeToNString(Value);
}

void TStdDocListForm::CheckDateEdits(TZCDateEdit* Edit, TZCDateEdit* Other, bool EditIsFrom) {
    const TDateTime Date = Edit->Date();
    // Keeps the range in order by moving the other edge: a start of 10 May with an end of 1 May
    // moves the end to 10 May. An end of 0 is filled in the same way, while a start of 0 stays as
    // it is.
    if (Date > 0 && (EditIsFrom ? Date > Other->Date() : Date < Other->Date())) {
        // The edge moved here is no user change of its own: one reload follows.
        TRestoreValue<TNotifyEvent> Quiet(Other->OnChange, nullptr);
        Other->SetDate(Date);
    }
    FilterControlClick(Edit);
}

void TStdDocListForm::Init(const std::string& AEditorName, IClientObject* AObj,
                           const std::string& AEditParams,
                           const std::vector<int64_t>& AUsedClasses) {
    // Set before the inherited Init, whose virtual steps may already need the classes and the
    // status picker's object.
    FUsedClasses = AUsedClasses;
    edtDocStatus->SetObj(AObj);
    TStdListForm::Init(AEditorName, AObj, AEditParams, false);
    // Comes after the inherited Init has restored the column layout, because the footer goes to
    // the first visible column.
    InitFooters();
}

void TStdDocListForm::SetParamsDataStore() {
    // Runs from RefreshList before each load, so the request carries what the filter controls hold
    // at that moment.
    TStdListForm::SetParamsDataStore();
    SetDataStoreParams();
}

void TStdDocListForm::SetDataStoreParams() {
    TStringList Classes;
    for (int64_t Class : FUsedClasses)
        Classes.Add(IntToStr(Class));
    // Classes 3 and 5 are sent as "3,5".
    DataStore()->Params().SetValues("DOCUMENTCLASS_ID_LIST", Classes.CommaText());
    PutDataStoreParam("BUDGET_ID", IntToStr(SysDM().BudgetID()));
    PutDataStoreParam("DATE_FROM", DateParamText(edtDocDateFrom->Date()));
    PutDataStoreParam("DATE_TO", DateParamText(edtDocDateTo->Date()));
    PutDataStoreParam("DISPSTATUS_ID", edtDocStatus->ValueText());
}

void TStdDocListForm::InitFooters() {
    Grid->SetFooterRowCount(1);
    std::vector<TColumnEh*> Columns = Grid->VisibleColumns();
    // Without visible columns there is nowhere to put the count.
    if (Columns.empty())
        return;
    TColumnFooterEh* Footer = Columns.front()->Footer();
    Footer->SetValueType(fvtCount);
    Footer->SetValue("Документов: ");
}

std::string TStdDocListForm::GetEditParams() {
    // FDocumentClass wins when it is not negative, otherwise the first used class: with classes 12
    // and 15 a new document gets 12. With neither, no class is passed.
    const int64_t Class = FDocumentClass >= 0 ? FDocumentClass
                                              : (FUsedClasses.empty() ? -1 : FUsedClasses.front());
    if (Class < 0)
        return TStdListForm::GetEditParams();
    TStringList Params;
    // Starts from the inherited parameters, so the class is added to them and does not replace
    // them.
    Params.SetCommaText(TStdListForm::GetEditParams());
    Params.SetValues("DOCUMENTCLASS_ID", IntToStr(Class));
    return Params.CommaText();
}

void TStdDocListForm::mnu_popupPopup(TObject*) {}
