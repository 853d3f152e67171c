/*
 * Builds and runs a document list whose rows come from the ARMDIRECTOR provider. The constructor
 * sets up fields, store and grid, then the filter controls, then the commands. On a load, the
 * filter controls are turned into store parameters, and the rows that arrive pass a second,
 * client-side filter by owner and executors. The current row then decides which commands are
 * enabled and which measure context a new document receives. A task document is looked for under a
 * name derived from the row's measure before one is created.
 */
#include "References/ARMDirectorList_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/Clientobject.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"

namespace {

const char* const TaskDocClass = "TASKDOC";
// Followed by the measure's identifier, so measure 42 gives "_InsertToZCMeasureDoc_42". An open
// task is found again by this name, so every lookup and the creation must use the same text.
const char* const TaskDocChildPrefix = "_InsertToZCMeasureDoc_";

// A row passes when nothing is chosen, the row names nobody, or one chosen
// identifier is a whole element of the row's list.
bool ListPasses(const std::string& Chosen, const std::string& RowList) {
    TStringList IDs;
    IDs.SetCommaText(Chosen);
    if (IDs.Count() == 0 || RowList.empty())
        return true;
    // The commas at both ends make each element match whole: row list "15,25" becomes ",15,25,",
    // in which a chosen 25 is found but a chosen 5 is not.
    const std::string Row = "," + RowList + ",";
    for (int I = 0; I < IDs.Count(); ++I)
        if (Row.find("," + IDs[I] + ",") != std::string::npos)
            return true;
    return false;
}

// A null identifier reads as 0, which never equals MeasureDocClass and goes into document
// parameters as "0".
int64_t AsID(const TField* Field) {
    return Field->IsNull() ? 0 : Field->AsLargeInt();
}

} // namespace

TfrmARMDirectorList::TfrmARMDirectorList(TComponent* AOwner) : TStdDocListForm(AOwner) {
    SetName("frmARMDirectorList");
    SetCaption("Ведение и контроль комплекса мероприятий");
    SetWidth(900);
    SetHeight(500);
    // The record filter attached here reads the owner and executor edits, which exist only after
    // BuildFilters, so the data set must not deliver rows before the constructor is through.
    BuildFields();
    BuildFilters();
    BuildCommands();
}

void TfrmARMDirectorList::BuildFields() {
    TField* ScheduleDate = nullptr;
    // Entries with a null first member are fields the form keeps no pointer to. ScheduleDate is
    // held locally just to set its display format below.
    Dbutils::AddFields(cds, {
                                {&cdsLINE_NUMBER, "LINE_NUMBER", ftLargeint, 0, "№ п/п", false, false},
                                {&cdsDOC_NUMBER, "DOC_NUMBER", ftString, 20, "№ п/п"},
                                {&cdsID, "ID", ftLargeint},
                                {nullptr, "VERSION", ftLargeint},
                                {nullptr, "TABLE_NAME", ftString, 255},
                                {&cdsDOCUMENT_ID, "DOCUMENT_ID", ftLargeint},
                                {&cdsDOCUMENTCLASS_ID, "DOCUMENTCLASS_ID", ftLargeint},
                                {&cdsDISPSTATUS_ID, "DISPSTATUS_ID", ftLargeint},
                                {nullptr, "BUDGET_ID", ftLargeint},
                                {nullptr, "CAPTION", ftString, 4000, "Наименование"},
                                {nullptr, "DATE", ftDateTime, 0, "Дата создания"},
                                {&ScheduleDate, "SCHEDULE_DATE", ftDateTime, 0, "Срок исполнения"},
                                {&cdsOWNER_ID, "OWNER_ID", ftLargeint},
                            });
    // Added between the two lists because it looks names up through OWNER_ID, which has to exist
    // by then.
    ZCRefBookUtils::AddLookupField(cds, "luOwnerName", 100, "Владелец", "OWNER_ID",
                                   SysDM().cds_SysUser_, "REALNAME");
    Dbutils::AddFields(cds, {
                                {nullptr, "REMARK", ftString, 255, "Комментарий"},
                                {nullptr, "INFO_EXECUTER", ftString, 1000, "Исполнитель"},
                                {&cdsEXECUTERS_LIST, "EXECUTERS_LIST", ftString, 4000, "Исполнители"},
                                {&cdsPARENT_ID, "PARENT_ID", ftLargeint},
                                {&cdsGROUP_ID, "GROUP_ID", ftLargeint},
                                {&cdsMEASURE_ID, "MEASURE_ID", ftLargeint},
                                {&cdsPARENT_MEASURE_ID, "PARENT_MEASURE_ID", ftLargeint},
                            });
    // In this format "mm" is the month and "nn" the minutes. The cast relies on the field having
    // been declared as ftDateTime above.
    dynamic_cast<TDateTimeField*>(ScheduleDate)->SetDisplayFormat("dd.mm.yyyy hh:nn");
    cdsDOC_NUMBER->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsDOC_NUMBERGetText(Sender, Text, DisplayText);
    };
    cdsEXECUTERS_LIST->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsEXECUTERS_LISTGetText(Sender, Text, DisplayText);
    };
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
        cdsFilterRecord(DataSet, Accept);
    };
    // Filtering stays on for good; with nothing chosen in the edits the handler accepts every row.
    cds->SetFiltered(true);

    // The store's columns are the data fields, so an empty answer still has them.
    OwnDataStore->SetProviderName("ARMDIRECTOR");
    OwnDataStore->SetPacketSize(100);
    // Fields of other kinds, such as lookups, are worked out on the client and are left out of the
    // store's columns. A data field added to the lists above reaches the store through this loop
    // without further change.
    for (TField* Field : cds->Fields())
        if (Field->FieldKind() == fkData)
            OwnDataStore->AddFieldDef(Field->FieldName(), Field->DataType(), Field->Size());
    OwnDataStore->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    OwnDataStore->SetIndexFields("LINE_NUMBER");
    // The key joins the table name to the identifier, so rows of two tables with the same ID
    // remain separate rows. DataStoreGetPrimaryIndex finds the index by this same field text, so
    // the key, the index definition and that lookup must change together.
    OwnDataStore->SetKeyFields("TABLE_NAME;ID");
    OwnDataStore->IndexDefs().Add("TABLE_NAME_ID", "TABLE_NAME;ID", true, true);
    OwnDataStore->OnGetPrimaryIndex = [this](TNDataStore* Sender) {
        return DataStoreGetPrimaryIndex(Sender);
    };
    cds->SetIndexFields("LINE_NUMBER");

    // The host list's status column takes its place among the workstation's own.
    for (const char* Field : {"DOC_NUMBER", "CAPTION", "DATE", "SCHEDULE_DATE", "EXECUTERS_LIST",
                              "luOwnerName", "DocStatus_Name", "REMARK"}) {
        // A column that already exists is reused rather than added twice. Each one is then moved
        // to the last place in turn, so after the loop these columns stand at the end of the grid
        // in the order of the list, and reordering the list reorders the grid.
        TColumnEh* Column = Grid->FindFieldColumn(Field);
        if (Column == nullptr)
            Column = Dbutils::AddColumn(Grid, Field);
        Column->SetIndex(Grid->Columns().Count() - 1);
        Column->Title()->SetTitleButton(false);
    }
    // The options are read, changed and written back so that the others keep their values. With
    // title buttons and sort marking off, the titles offer no sorting and the rows keep their
    // LINE_NUMBER order.
    TDBGridEhOptions GridOptions = Grid->OptionsEh();
    GridOptions.Exclude(dghAutoSortMarking);
    GridOptions.Exclude(dghMultiSortMarking);
    Grid->SetOptionsEh(GridOptions);
}

// Under the host list's creation-date and status row, a row of due dates
// with the date kind beside them and a row of people; each change reloads
// the list.
void TfrmARMDirectorList::BuildFilters() {
    pnl_StdListFilter->SetVisible(true);
    pnl_StdListFilter->SetHeight(92);
    edtDocStatus->SetReferenceParams("68,9,67,66");
    // One handler serves the pickers and the check box. The two date edits have handlers of their
    // own, because a changed date must first be checked against the other end of the range.
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterChanged(Sender); };
    const TControlSlot Label = TControlSlot::Of<TLabel>();
    TFormBuilder B(this, pnl_StdListFilter);
    B.LabelsBeside(28, 90).Rows({
        {.Control = Label, .Name = "lblScheduleDate", .Caption = "Срок исполнения", .At = {8, 36, 90}},
        {.Control = edtStartDate, .Name = "edtStartDate", .At = {132, 32, 85}, .Label = Label,
         .LabelCaption = "Дата с:",
         .OnChange = [this](TObject* Sender) { edtStartDateClick(Sender); }},
        {.Control = edtFinishDate, .Name = "edtFinishDate", .At = {252, 32, 85}, .Label = Label,
         .LabelCaption = "по:",
         .OnChange = [this](TObject* Sender) { edtFinishDateClick(Sender); }},
    });
    B.LabelsBeside(80, 90).Rows({
        {.Control = edtDateName, .Name = "edtDateName", .At = {424, 32, 240}, .Label = Label,
         .LabelCaption = "Тип даты:", .Picker = {"PL_DATE_NAMES", "ID", "CAPTION", "MULTISELECT=1"},
         .OnChange = Filter},
        {.Control = edtOwner, .Name = "edtOwner", .At = {88, 60, 240}, .Label = Label,
         .LabelCaption = "Владелец", .Picker = {"SYSUSER", "ID", "REALNAME", "MULTISELECT=1"},
         .OnChange = Filter},
        {.Control = edtExecuters, .Name = "edtExecuters", .At = {424, 60, 240}, .Label = Label,
         .LabelCaption = "Исполнители", .Picker = {"SYSUSER", "ID", "REALNAME", "MULTISELECT=1"},
         .OnChange = Filter},
        {.Control = chkDisableTaskDoc, .Name = "chkDisableTaskDoc", .Caption = "Скрыть задачи",
         .At = {680, 60, 110}, .OnClick = Filter},
    });
}

// New measure and task documents: the new button's menu and the grid's popup.
void TfrmARMDirectorList::BuildCommands() {
    NewCopyAction->SetVisible(true);
    TFormBuilder B(this, this);
    actCreateMeasureDoc = B.AddAction(
        ActionList, {.Name = "actCreateMeasureDoc", .Caption = "Cоздать документ Мероприятие",
                     .OnExecute = [this](TObject* Sender) { actCreateMeasureDocExecute(Sender); }});
    actCreateTaskDoc = B.AddAction(
        ActionList, {.Name = "actCreateTaskDoc", .Caption = "Cоздать документ Задача",
                     .OnExecute = [this](TObject* Sender) { actCreateTaskDocExecute(Sender); },
                     .OnUpdate = [this](TObject* Sender) { actCreateTaskDocUpdate(Sender); }});
    // Both menu items take their caption and enabled state from their actions, so the task item is
    // greyed here by the same test that governs the grid's popup.
    pmNew = B.AddMenu("pmNew", {{.Handle = &mnuCreateMeasureDoc, .Name = "mnuCreateMeasureDoc",
                                 .Action = actCreateMeasureDoc, .Default = true},
                                {.Handle = &mnuCreateTaskDoc, .Name = "mnuCreateTaskDoc",
                                 .Action = actCreateTaskDoc}});
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(pmNew);

    // The separator and the item are only created here and belong to no menu yet; mnu_popupPopup
    // puts them into the grid's popup when a task can be made. The form owns them, so they live on
    // while detached.
    FPopupSeparator = NewComponent<TMenuItem>(this);
    FPopupSeparator->SetName("mnuTaskSeparator");
    FPopupSeparator->SetCaption(cLineCaption);
    FPopupTaskItem = NewComponent<TMenuItem>(this);
    FPopupTaskItem->SetName("mnuPopupCreateTaskDoc");
    FPopupTaskItem->SetAction(actCreateTaskDoc);
}

void TfrmARMDirectorList::Init(const std::string& AEditorName, IClientObject* AObj,
                               const std::string& AEditParams,
                               const std::vector<int64_t>& AUsedClasses) {
    TStdDocListForm::Init(AEditorName, AObj, AEditParams, AUsedClasses);
    // The edits have existed since the constructor, but the object they work with arrives only
    // with this call.
    Referenceedit::SetObjOfEdits(this, AObj);
}

// ---- Loading and showing ----

void TfrmARMDirectorList::SetDataStoreParams() {
    // The base class's parameters go in first, then this list's own. The owner choice is sent to
    // the provider and also checked on the client, whereas the executor choice is not sent at all
    // and takes effect only in cdsFilterRecord.
    TStdDocListForm::SetDataStoreParams();
    PutDataStoreParam("START_DATE", DateParamText(edtStartDate->Date()));
    PutDataStoreParam("FINISH_DATE", DateParamText(edtFinishDate->Date()));
    PutDataStoreParam("OWNER_ID_LIST", edtOwner->ValueText());
    PutDataStoreParam("DATE_NAME_LIST", edtDateName->ValueText());
    PutDataStoreParam("DISABLE_TASK_DOC", PlanningUtils::BoolTo01(chkDisableTaskDoc->Checked()));
}

void TfrmARMDirectorList::InitFooters() {
    Grid->SetFooterRowCount(0);
}

TNIndexDef* TfrmARMDirectorList::DataStoreGetPrimaryIndex(TNDataStore* Sender) {
    return Sender->IndexDefs().FindKey("TABLE_NAME;ID");
}

void TfrmARMDirectorList::cdsDOC_NUMBERGetText(TField* Sender, std::string& Text,
                                               bool DisplayText) {
    // Leading spaces are dropped for display only: a stored "  7" is shown as "7", while an editor
    // still receives the text with its spaces.
    Text = DisplayText ? TrimLeft(Sender->AsString()) : Sender->AsString();
}

void TfrmARMDirectorList::cdsEXECUTERS_LISTGetText(TField* Sender, std::string& Text, bool) {
    const std::string Value = Sender->AsString();
    if (Value.empty()) {
        Text.clear();
        return;
    }
    // The raw identifier text is the cache name, so rows with the same executors share one entry.
    // For "3,7" the entry reads "3,7=" followed by the names, and a second row with "3,7" needs no
    // user lookups.
    const int Cached = executersMap.IndexOfName(Value);
    if (Cached >= 0) {
        Text = executersMap.ValueFromIndex(Cached);
        return;
    }
    TStringList IDs;
    IDs.SetCommaText(Value);
    TStringList Names;
    // An identifier with no matching user yields an empty name, which keeps the remaining names in
    // step with the identifiers.
    for (int I = 0; I < IDs.Count(); ++I)
        Names.Add(VarToStr(SysDM().cds_SysUser_->Lookup("ID", Variant(IDs[I]), "REALNAME")));
    Text = Names.CommaText();
    executersMap.Add(IDs.CommaText() + "=" + Text);
}

void TfrmARMDirectorList::GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                            TColor& Background, TGridDrawState State) {
    // The base class sets its colours first, so a status colour found below replaces its
    // background, and each early return leaves the base's result standing.
    TStdDocListForm::GridGetCellParams(Sender, Column, AFont, Background, State);
    // The selected row keeps the grid's own highlight while the grid has the focus.
    if ((State.Contains(gdSelected) && Grid->Focused()) || !HasRows())
        return;
    const Variant Color =
        PlanningDM().cdsDispStatus->Lookup("ID", cdsDISPSTATUS_ID->Value(), "COLOR");
    // A status that is not found or has no colour leaves the background as it was.
    if (!VarIsNull(Color) && !VarIsEmpty(Color))
        Background = static_cast<TColor>(Color.AsInt64());
}

void TfrmARMDirectorList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    // Both tests must pass. A null owner or executor list reads as empty text, which ListPasses
    // lets through, so rows that name nobody stay visible under any choice. A single owner is
    // simply a list of one element.
    Accept =
        ListPasses(edtOwner->ValueText(), DataSet->FieldByName("OWNER_ID")->AsString()) &&
        ListPasses(edtExecuters->ValueText(), DataSet->FieldByName("EXECUTERS_LIST")->AsString());
}

void TfrmARMDirectorList::edtStartDateClick(TObject*) {
    // The edit that changed goes first and its counterpart second; the flag is true for the start
    // of the range and false for its end.
    CheckDateEdits(edtStartDate, edtFinishDate, true);
}

void TfrmARMDirectorList::edtFinishDateClick(TObject*) {
    CheckDateEdits(edtFinishDate, edtStartDate, false);
}

void TfrmARMDirectorList::FilterChanged(TObject* Sender) {
    FilterControlClick(Sender);
}

void TfrmARMDirectorList::RefreshActionExecute(TObject* Sender) {
    TStdDocListForm::RefreshActionExecute(Sender);
    // Emptied after the reload, so names cached while it was running go too and are looked up
    // afresh at the next drawing. Reloads started by the filters leave the cache filled.
    executersMap.Clear();
}

// ---- Editing ----

bool TfrmARMDirectorList::HasRows() const {
    // Active is tested first, so a closed data set counts as having no rows. Methods that read the
    // current row's fields rely on this check.
    return cds->Active() && !cds->IsEmpty();
}

bool TfrmARMDirectorList::RowHasDocument() const {
    return HasRows() && !cdsDOCUMENT_ID->IsNull();
}

bool TfrmARMDirectorList::RowIsMeasureDoc() const {
    return RowHasDocument() && AsID(cdsDOCUMENTCLASS_ID) == MeasureDocClass;
}

void TfrmARMDirectorList::EditActionUpdate(TObject*) {
    int Index = 0;
    // Editing is also off while the row's ID is among the documents in use. Index is there only
    // because Find wants somewhere to put the position.
    EditAction->SetEnabled(RowHasDocument() &&
                           !Clientobject::UsedDocs().Find(AsID(cdsID), Index));
}

void TfrmARMDirectorList::NewCopyActionUpdate(TObject*) {
    NewCopyAction->SetEnabled(RowHasDocument());
}

void TfrmARMDirectorList::NewCopyActionExecute(TObject* Sender) {
    // The copy is of the row's own class; new documents are of the list's again afterwards.
    TScopeExit Reset([this] { SetDocumentClass(-1); });
    // The guard already stands at this point, so the class returns to -1 even if the copying below
    // raises an exception.
    SetDocumentClass(AsID(cdsDOCUMENTCLASS_ID));
    TStdDocListForm::NewCopyActionExecute(Sender);
}

void TfrmARMDirectorList::AddContext(TStrings& Params, int64_t MeasureDocID, int64_t DocumentID,
                                     int64_t GroupID) {
    Params.Add("ZC_MEASUREDOC_ID=" + IntToStr(MeasureDocID));
    Params.Add("ZC_MEASUREDOC_DOCUMENT_ID=" + IntToStr(DocumentID));
    // The class is the same for every caller, so even a context of zeros carries
    // "ZC_MEASUREDOC_DOCUMENTCLASS_ID=180".
    Params.Add("ZC_MEASUREDOC_DOCUMENTCLASS_ID=" + IntToStr(MeasureDocClass));
    Params.Add("ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=" + IntToStr(GroupID));
}

std::string TfrmARMDirectorList::GetEditParams() {
    TStringList Params;
    // The host's text is split, extended and joined again rather than concatenated, so that values
    // containing commas or spaces are quoted properly. The row's parent identifiers are used here,
    // which puts a new document under the same parent as the row; TaskDocParams passes the row's
    // own.
    Params.SetCommaText(TStdDocListForm::GetEditParams());
    // An empty list gives a context of zeros: a measure document of no measure.
    if (HasRows())
        AddContext(Params, AsID(cdsPARENT_MEASURE_ID), AsID(cdsPARENT_ID), AsID(cdsGROUP_ID));
    else
        AddContext(Params, 0, 0, 0);
    return Params.CommaText();
}

std::string TfrmARMDirectorList::TaskDocParams() const {
    TStringList Params;
    // The row itself is the measure document of the task. With ID 12, DOCUMENT_ID 340 and GROUP_ID
    // 5 the text starts with "ZC_MEASUREDOC_ID=12,ZC_MEASUREDOC_DOCUMENT_ID=340". It reads the
    // current row unchecked, so the caller must first make sure there is one.
    AddContext(Params, AsID(cdsID), AsID(cdsDOCUMENT_ID), AsID(cdsGROUP_ID));
    return Params.CommaText();
}

std::string TfrmARMDirectorList::TaskDocChildName() const {
    // Named after the measure, not the row's ID, so rows that share a measure lead to the same
    // open task.
    return TaskDocChildPrefix + IntToStr(AsID(cdsMEASURE_ID));
}

void TfrmARMDirectorList::actCreateMeasureDocExecute(TObject* Sender) {
    TStdDocListForm::NewActionExecute(Sender);
}

void TfrmARMDirectorList::actCreateTaskDocUpdate(TObject*) {
    actCreateTaskDoc->SetEnabled(RowIsMeasureDoc());
}

void TfrmARMDirectorList::actCreateTaskDocExecute(TObject*) {
    IClientObject* Obj = GetObj();
    // The row is tested again because it may have changed since the action was last updated.
    if (Obj == nullptr || !RowIsMeasureDoc())
        return;
    const std::string ChildName = TaskDocChildName();
    IKernel& Kernel = Obj->Kernel();
    ComPtr<IClientObject> ClassOwner = Kernel.GetClassOwner(TaskDocClass);
    // The task lives under the kernel's TASKDOC object, so that is where an
    // open one is found again.
    ComPtr<IClientObject> Child = Obj->Get_Children(ChildName);
    // The form's own object was asked first; the class owner is asked only if that found nothing
    // and the kernel returned an owner.
    if (!Child && ClassOwner)
        Child = ClassOwner->Get_Children(ChildName);
    // The parameters are used only on creation, so a task found open keeps those it was made with.
    if (!Child)
        Child = Kernel.CreateObject(TaskDocClass, ClassOwner.Get(), ChildName, TaskDocParams());
    // Reached for found and new tasks alike, which is how an open one is brought up again.
    if (Child)
        Child->Show();
}

void TfrmARMDirectorList::mnu_popupPopup(TObject* Sender) {
    TStdDocListForm::mnu_popupPopup(Sender);
    TMenuItem* Items = mnu_popup->Items();
    // Offered afresh on every popup, so the menu holds the pair at most once.
    for (TMenuItem* Item : {FPopupTaskItem, FPopupSeparator})
        if (Item->Parent() == Items)
            Items->Remove(Item);
    // The enabled state may still be that of the previously current row, so it is brought up to
    // date before being read.
    actCreateTaskDoc->Update();
    // A task is made for the current row alone, so the pair is not offered while rows are marked
    // in the grid. It was removed above, so leaving here keeps it out of the menu.
    if (Grid->SelectedRows().Count() > 0 || !actCreateTaskDoc->Enabled())
        return;
    Items->Add(FPopupSeparator);
    Items->Add(FPopupTaskItem);
}
