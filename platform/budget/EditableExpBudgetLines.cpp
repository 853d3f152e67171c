/*
 * Edits a copy of server rows, so that changes can be dropped without a request. Refresh fills the
 * server store and ShowServerRows copies it into the line store by field name; inserts, typing and
 * delete marks then touch the line store alone, until Save copies the live lines back. Load,
 * cancel and save all end in ReplaceLines, which swaps the rows, shows them and clears the
 * modified flag. A loading counter read by the data link keeps the frame's own writes from
 * counting as the user's.
 */
#include "platform/budget/EditableExpBudgetLines.h"

#include "platform/db/Dbutils.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"

#include <algorithm>

namespace {

// Both the row filter and IsRowDeleted compare this field with "1"; any other value counts as
// live.
const char* const DeletedField = "DELETED";

} // namespace

// Hears the field changes that reach the grid: those mark the lines modified.
class TfrEditableExpBudgetLines::TModifiedLink : public TDataLink {
public:
    explicit TModifiedLink(TfrEditableExpBudgetLines* Frame) : FFrame(Frame) {}

protected:
    void RecordChanged(TField* Field) override {
        // A notice without a field names no changed value, so it leaves the flag alone; those
        // raised while ReplaceLines runs come from the frame itself.
        if (Field != nullptr && !FFrame->Loading())
            FFrame->FModified = true;
    }

private:
    // Not owned: the frame owns this link, so the pointer holds for the link's whole life.
    TfrEditableExpBudgetLines* FFrame;
};

// Needs Actions to exist already. The caption doubles as the hint; the caller sets the handlers.
TAction* TfrEditableExpBudgetLines::NewFrameAction(const std::string& Name,
                                                   const std::string& Caption) {
    auto* Action = NewComponent<TAction>(this);
    Action->SetName(Name);
    Action->SetCaption(Caption);
    Action->SetHint(Caption);
    Action->SetActionList(Actions);
    return Action;
}

// Caption counts only when Action is null. Items are appended, so the order of the calls is the
// order of the menu.
TMenuItem* TfrEditableExpBudgetLines::NewPopupItem(const std::string& Name, TAction* Action,
                                                   const std::string& Caption) {
    auto* Item = NewComponent<TMenuItem>(this);
    Item->SetName(Name);
    if (Action != nullptr)
        Item->SetAction(Action);
    else
        Item->SetCaption(Caption);
    GridPopupMenu->Items()->Add(Item);
    return Item;
}

// The order of creation matters: AddLineField needs both stores and cdsLines, NewFrameAction needs
// Actions, and NewPopupItem needs GridPopupMenu.
TfrEditableExpBudgetLines::TfrEditableExpBudgetLines(TComponent* AOwner)
    : TStdFrame(AOwner), FModifiedLink(std::make_unique<TModifiedLink>(this)) {
    LinesDataStore = NewComponent<TNDataStore>(this);
    LinesDataStore->SetName("LinesDataStore");
    LinesDataStore->SetActive(true);
    ServerDataDataStore = NewComponent<TNDataStore>(this);
    ServerDataDataStore->SetName("ServerDataDataStore");
    ServerDataDataStore->SetActive(true);
    cdsLines = NewComponent<TNDataSet>(this);
    cdsLines->SetName("cdsLines");
    cdsLines->SetDataStore(LinesDataStore);
    // Deleted lines stay in the store for the save to see, out of every view.
    cdsLines->SetRowFilter([this](const TNDataStore& Store, int Row) {
        // The filter is installed before DELETED is declared below, so a negative index has to let
        // every row through.
        const int Deleted = DeletedIndex();
        return Deleted < 0 || Store.GetAsString(Row, Deleted) != "1";
    });
    dsLines = NewComponent<TDataSource>(this);
    dsLines->SetName("dsLines");
    dsLines->SetDataSet(cdsLines);
    FModifiedLink->SetDataSource(dsLines);

    AddLineField("ID", ftLargeint)->SetVisible(false);
    // Local: the server store gets no such field, which is why ShowServerRows writes the "0"
    // itself.
    AddLineField(DeletedField, ftString, 1, std::string(), true)->SetVisible(false);
    AddLineField("LINEGROUP_CODE", ftLargeint)->SetVisible(false);
    AddLineField("MEMGROUP_CODE", ftLargeint)->SetVisible(false);

    Actions = NewComponent<TActionList>(this);
    Actions->SetName("Actions");
    RefreshAction = NewFrameAction("RefreshAction", "Обновить");
    SaveAction = NewFrameAction("SaveAction", "Сохранить");
    CancelAction = NewFrameAction("CancelAction", "Отменить изменения");
    SetupGridAction = NewFrameAction("SetupGridAction", "Настройка списка");
    ShowAssEditor = NewFrameAction("ShowAssEditor", "Редактор ассигнований");
    ShowLimEditor = NewFrameAction("ShowLimEditor", "Редактор лимитов");
    RefreshAction->OnExecute = [this](TObject* S) { RefreshActionExecute(S); };
    SaveAction->OnExecute = [this](TObject* S) { SaveActionExecute(S); };
    CancelAction->OnExecute = [this](TObject* S) { CancelActionExecute(S); };
    SetupGridAction->OnExecute = [this](TObject* S) { SetupGridActionExecute(S); };
    ShowAssEditor->OnExecute = [this](TObject* S) { ShowAssEditorExecute(S); };
    ShowLimEditor->OnExecute = [this](TObject* S) { ShowLimEditorExecute(S); };
    // Only saving and cancelling depend on the modified flag; the other actions get no OnUpdate
    // and stay usable on an unchanged frame.
    SaveAction->OnUpdate = [this](TObject* S) { CheckActions(S); };
    CancelAction->OnUpdate = [this](TObject* S) { CheckActions(S); };

    Grid = NewControl<TNDBGrid>(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(dsLines);
    GridPopupMenu = NewComponent<TPopupMenu>(this);
    GridPopupMenu->SetName("GridPopupMenu");
    N1 = NewPopupItem("N1", ShowAssEditor);
    N2 = NewPopupItem("N2", ShowLimEditor);
    N3 = NewPopupItem("N3", nullptr, cLineCaption);
    N4 = NewPopupItem("N4", RefreshAction);
    N5 = NewPopupItem("N5", SetupGridAction);
    N6 = NewPopupItem("N6", nullptr, std::string());
    N6->SetVisible(false);
    Grid->SetPopupMenu(GridPopupMenu);
}

TfrEditableExpBudgetLines::~TfrEditableExpBudgetLines() {
    // Cuts the link from dsLines first, so that no field notice reaches the frame while its
    // members are being destroyed.
    FModifiedLink->SetDataSource(nullptr);
}

void TfrEditableExpBudgetLines::AfterConstruction() {
    TStdFrame::AfterConstruction();
}

TField* TfrEditableExpBudgetLines::AddLineField(const std::string& Name, TFieldType DataType,
                                                int Size, const std::string& DisplayLabel,
                                                bool ALocal) {
    Dbutils::AddFieldDef(LinesDataStore, Name, DataType, Size);
    if (!ALocal)
        Dbutils::AddFieldDef(ServerDataDataStore, Name, DataType, Size);
    if (TField* Existing = cdsLines->FindField(Name))
        return Existing;
    // Fields cannot be added to an open data set. One that was closed stays closed, so declaring
    // fields before the first load opens nothing.
    const bool WasActive = cdsLines->Active();
    cdsLines->Close();
    TField* Field = Dbutils::AddField(cdsLines, Name, DataType, Size, DisplayLabel);
    if (WasActive)
        cdsLines->Open();
    return Field;
}

int TfrEditableExpBudgetLines::DeletedIndex() const {
    // Looked up by name on each call, so fields added later cannot leave a stale index behind.
    return LinesDataStore->GetFieldIndex(DeletedField);
}

void TfrEditableExpBudgetLines::Init(TStdCustomForm* AForm, IClientObject* AObj,
                                     const std::string& AParams) {
    FForm = AForm;
    SetObj(AObj);
    SetParamText(AParams);
    // Only empty settings are filled: keys that a derived frame set earlier win over
    // GetIndexFields, and an empty key changes neither.
    const std::string Key = GetIndexFields();
    if (!Key.empty()) {
        if (Grid->GetMainIndex().empty())
            Grid->SetMainIndex(Key);
        if (LinesDataStore->IndexFields().empty())
            LinesDataStore->SetIndexFields(Key);
    }
}

std::string TfrEditableExpBudgetLines::GetIndexFields() {
    return std::string();
}

// ---- Loading ----

void TfrEditableExpBudgetLines::SetParams(const std::string& Value) {
    // The comparison is by text: "A=1,B=2" and "B=2,A=1" differ and load again, while an empty
    // text on a new frame equals the initial one and loads nothing.
    if (Value == FParams)
        return;
    // Stored before the load because Refresh builds its request from FParams.
    FParams = Value;
    Refresh();
}

void TfrEditableExpBudgetLines::Refresh() {
    if (cdsLines->Active() && cdsLines->Editing())
        cdsLines->Cancel();
    TStringList Given;
    Given.SetCommaText(FParams);
    // The pairs are merged into the store's own list, which keeps its order. With "ESTIMATE_ID="
    // and "ZC_FUND_ID=" there, the text "ZC_FUND_ID=7,PERIOD=0" gives "ESTIMATE_ID=",
    // "ZC_FUND_ID=7", "PERIOD=0". A parameter the text does not name keeps its value.
    TStringList& Request = ServerDataDataStore->Params();
    for (int I = 0; I < Given.Count(); ++I) {
        const std::string Name = Given.Names(I);
        if (Name.empty())
            continue;
        const int At = Request.IndexOfName(Name);
        const std::string Pair = Name + "=" + Given.ValueFromIndex(I);
        if (At >= 0)
            Request.SetStrings(At, Pair);
        else
            Request.Add(Pair);
    }
    if (ServerDataDataStore->OnRefresh)
        ServerDataDataStore->Refresh();
    else
        Stdlistform::LoadDataStore(ServerDataDataStore);
    // Reached only when the load did not raise, so a failed request never touches the line store.
    ShowServerRows();
}

void TfrEditableExpBudgetLines::ShowServerRows() {
    const TNFieldDefs& Lines = LinesDataStore->FieldDefs();
    // Maps each line field to its server column once for the whole load; a local field such as
    // DELETED finds none and gets a negative index.
    std::vector<int> FromServer(static_cast<size_t>(Lines.Count()));
    for (int I = 0; I < Lines.Count(); ++I)
        FromServer[static_cast<size_t>(I)] = ServerDataDataStore->GetFieldIndex(Lines[I]->Name());
    const int Deleted = DeletedIndex();
    ReplaceLines([&] {
        LinesDataStore->AssignRowsFrom(*ServerDataDataStore, FromServer,
                                       [&](TNDataStore::TRowValues& Values) {
                                           // The row holds views, so the text must outlive the
                                           // load: a literal does, a local string would not.
                                           if (Deleted >= 0)
                                               Values[static_cast<size_t>(Deleted)] =
                                                   NPackedRow::TValueIn::OfText("0");
                                           // Runs last, so a derived frame sees the server's
                                           // values and DELETED already in place.
                                           PrepareLoadedRow(Values);
                                       });
    });
}

void TfrEditableExpBudgetLines::ReplaceLines(const std::function<void()>& Assign) {
    // The frame's own changes of the lines, counted while they are made.
    TRestoreValue LoadingScope(FLoading, FLoading + 1);
    // The open edit belongs to a record that is about to be replaced.
    if (cdsLines->Active() && cdsLines->Editing())
        cdsLines->Cancel();
    Assign();
    // The selection refers to the rows just replaced.
    Grid->SelectedRows().Clear();
    if (cdsLines->Active())
        cdsLines->Refresh();
    else
        cdsLines->Open();
    // Not reached when Assign or the reopening raises; the flag then stays as it was.
    FModified = false;
}

// ---- Editing ----

int TfrEditableExpBudgetLines::InsertRow(const XmlElement& Row) {
    const TNFieldDefs& Defs = LinesDataStore->FieldDefs();
    std::vector<TFieldData> Values(static_cast<size_t>(Defs.Count()));
    for (int I = 0; I < Defs.Count(); ++I)
        if (Row.HasAttribute(Defs[I]->Name()))
            Values[static_cast<size_t>(I)] = TFieldData{Row.GetAttribute(Defs[I]->Name()), false};
    const int Deleted = DeletedIndex();
    // An element that carries DELETED="1" keeps it, and its line is added out of the grid's sight.
    if (Deleted >= 0 && Values[static_cast<size_t>(Deleted)].IsNullOrEmpty())
        Values[static_cast<size_t>(Deleted)] = TFieldData{"0", false};
    PrepareInsertedRow(Values, Row);
    // Finishes a pending edit before the store grows. If that raises, no line is added and the
    // flag is unchanged, just as when AddRowData refuses the row.
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    const int Added = LinesDataStore->AddRowData(std::move(Values));
    FModified = true;
    return Added;
}

int TfrEditableExpBudgetLines::DeleteSelectedRows(bool ACurrentIfNone) {
    if (!cdsLines->Active())
        return 0;
    cdsLines->CheckBrowseMode();
    // Row IDs are gathered before the first mark, since a marked line drops out of the filtered
    // view and the current row may move.
    std::vector<int64_t> RowIDs;
    TBMListEh& Selected = Grid->SelectedRows();
    for (int I = 0; I < Selected.Count(); ++I)
        RowIDs.push_back(Selected[I].Id());
    if (RowIDs.empty() && ACurrentIfNone && !cdsLines->IsEmpty())
        RowIDs.push_back(cdsLines->GetCurrentRowID());
    const int Deleted = DeletedIndex();
    int Marked = 0;
    TUpdateBracket Update(*LinesDataStore);
    for (int64_t RowID : RowIDs) {
        const int Row = LinesDataStore->GetByRowID(RowID);
        // Rows no longer in the store or already marked are passed over, so the result counts new
        // marks only: two selected lines, one of them marked before, give 1.
        if (Row < 0 || IsRowDeleted(Row))
            continue;
        LinesDataStore->SetAsString(Row, Deleted, "1");
        ++Marked;
    }
    Selected.Clear();
    if (Marked > 0)
        FModified = true;
    return Marked;
}

bool TfrEditableExpBudgetLines::IsRowDeleted(int Row) const {
    const int Deleted = DeletedIndex();
    // Must agree with the row filter, or LiveRows would hand a save lines that the grid hides.
    return Deleted >= 0 && LinesDataStore->GetAsString(Row, Deleted) == "1";
}

// Walks the store and not cdsLines, so it works with the data set closed. Three rows with the
// second marked give 0 and 2.
std::vector<int> TfrEditableExpBudgetLines::LiveRows() const {
    std::vector<int> Rows;
    for (int Row = 0; Row < LinesDataStore->GetRecordCount(); ++Row)
        if (!IsRowDeleted(Row))
            Rows.push_back(Row);
    return Rows;
}

// Guards typing and, through CheckActions, the save and cancel actions; InsertRow,
// DeleteSelectedRows and Save called from code do not test the flag.
void TfrEditableExpBudgetLines::SetReadOnly(bool Value) {
    FReadOnly = Value;
    Grid->SetReadOnly(Value);
    dsLines->SetAutoEdit(!Value);
}

// ---- Saving ----

void TfrEditableExpBudgetLines::Save() {
    if (!FSaveCallback)
        throw EInvalidOperation("Не задана процедура сохранения строк");
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    // Neither store has been replaced yet, so when the callback raises, the lines, delete marks
    // and modified flag remain for another try.
    FSaveCallback();

    // The live lines are copied out before the stores are replaced. PrepareSavedRow runs on each
    // copy first, so both stores receive the same adjusted values.
    std::vector<std::vector<TFieldData>> Saved;
    for (int Row : LiveRows()) {
        std::vector<TFieldData> Values = LinesDataStore->GetRowData(Row);
        PrepareSavedRow(Values);
        Saved.push_back(std::move(Values));
    }
    // The server now holds what was sent: its copy follows the saved lines.
    const TNFieldDefs& Server = ServerDataDataStore->FieldDefs();
    // The reverse of the map in ShowServerRows: for each server field, its line column. A server
    // field without one keeps a default value.
    std::vector<int> FromLines(static_cast<size_t>(Server.Count()));
    for (int I = 0; I < Server.Count(); ++I)
        FromLines[static_cast<size_t>(I)] = LinesDataStore->GetFieldIndex(Server[I]->Name());
    std::vector<std::vector<TFieldData>> ServerRows;
    for (const std::vector<TFieldData>& Line : Saved) {
        std::vector<TFieldData> Values(FromLines.size());
        for (size_t I = 0; I < FromLines.size(); ++I)
            if (FromLines[I] >= 0)
                Values[I] = Line[static_cast<size_t>(FromLines[I])];
        ServerRows.push_back(std::move(Values));
    }
    ServerDataDataStore->AssignRows(std::move(ServerRows));
    // Saved is moved away here, so this must follow the loop that builds the server rows from it.
    ReplaceLines([&] { LinesDataStore->AssignRows(std::move(Saved)); });
}

void TfrEditableExpBudgetLines::Cancel() {
    // Every row passes through PrepareLoadedRow again, so a derived frame's own values are rebuilt
    // as on a load.
    ShowServerRows();
}

// ---- Actions ----

void TfrEditableExpBudgetLines::RefreshActionExecute(TObject*) {
    Refresh();
}

void TfrEditableExpBudgetLines::SaveActionExecute(TObject*) {
    Save();
}

void TfrEditableExpBudgetLines::CancelActionExecute(TObject*) {
    Cancel();
}

// The action calls this through the virtual, so an override is enough to give it an effect.
void TfrEditableExpBudgetLines::SetupGridActionExecute(TObject*) {}

void TfrEditableExpBudgetLines::ShowAssEditorExecute(TObject*) {}

void TfrEditableExpBudgetLines::ShowLimEditorExecute(TObject*) {}

void TfrEditableExpBudgetLines::CheckActions(TObject* Sender) {
    // Modified but read-only still disables the action.
    if (auto* Action = dynamic_cast<TAction*>(Sender))
        Action->SetEnabled(FModified && !FReadOnly);
}
