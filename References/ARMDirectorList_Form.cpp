#include "References/ARMDirectorList_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/db/Dbutils.h"
#include "platform/host/Clientobject.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"

namespace {

const char* const TaskDocClass = "TASKDOC";
const char* const TaskDocChildPrefix = "_InsertToZCMeasureDoc_";

TField* AddLookup(TDataSet* DataSet, const std::string& Name, int Size, const std::string& Label,
                  const std::string& KeyField, TDataSet* LookupDataSet,
                  const std::string& ResultField) {
    TField* Field = Dbutils::AddStringField(DataSet, Name, Size, Label);
    Field->SetFieldKind(fkLookup);
    Field->SetLookupDataSet(LookupDataSet);
    Field->SetKeyFields(KeyField);
    Field->SetLookupKeyFields("ID");
    Field->SetLookupResultField(ResultField);
    return Field;
}

// A row passes when nothing is chosen, the row names nobody, or one chosen
// identifier is a whole element of the row's list.
bool ListPasses(const std::string& Chosen, const std::string& RowList) {
    TStringList IDs;
    IDs.SetCommaText(Chosen);
    if (IDs.Count() == 0 || RowList.empty())
        return true;
    const std::string Row = "," + RowList + ",";
    for (int I = 0; I < IDs.Count(); ++I)
        if (Row.find("," + IDs[I] + ",") != std::string::npos)
            return true;
    return false;
}

int64_t AsID(const TField* Field) {
    return Field->IsNull() ? 0 : Field->AsLargeInt();
}

TLabel* NewLabel(TWinControl* Parent, const std::string& Name, const std::string& Caption, int Left,
                 int Top) {
    auto* Label = NewControl<TLabel>(Parent->Owner());
    Label->SetName(Name);
    Label->SetParent(Parent);
    Label->SetCaption(Caption);
    Label->SetBounds(Left, Top + 4, 90, 13);
    return Label;
}

} // namespace

TfrmARMDirectorList::TfrmARMDirectorList(TComponent* AOwner) : TStdDocListForm(AOwner) {
    SetName("frmARMDirectorList");
    SetCaption("Ведение и контроль комплекса мероприятий");
    SetWidth(900);
    SetHeight(500);

    cdsLINE_NUMBER = Dbutils::AddLargeintField(cds, "LINE_NUMBER", "№ п/п");
    cdsLINE_NUMBER->SetVisible(false);
    cdsDOC_NUMBER = Dbutils::AddStringField(cds, "DOC_NUMBER", 20, "№ п/п");
    cdsDOC_NUMBER->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsDOC_NUMBERGetText(Sender, Text, DisplayText);
    };
    cdsID = Dbutils::AddLargeintField(cds, "ID");
    Dbutils::AddLargeintField(cds, "VERSION");
    Dbutils::AddStringField(cds, "TABLE_NAME", 255);
    cdsDOCUMENT_ID = Dbutils::AddLargeintField(cds, "DOCUMENT_ID");
    cdsDOCUMENTCLASS_ID = Dbutils::AddLargeintField(cds, "DOCUMENTCLASS_ID");
    cdsDISPSTATUS_ID = Dbutils::AddLargeintField(cds, "DISPSTATUS_ID");
    Dbutils::AddLargeintField(cds, "BUDGET_ID");
    Dbutils::AddStringField(cds, "CAPTION", 4000, "Наименование");
    Dbutils::AddField(cds, "DATE", ftDateTime, 0, "Дата создания");
    auto* ScheduleDate = dynamic_cast<TDateTimeField*>(
        Dbutils::AddField(cds, "SCHEDULE_DATE", ftDateTime, 0, "Срок исполнения"));
    ScheduleDate->SetDisplayFormat("dd.mm.yyyy hh:nn");
    cdsOWNER_ID = Dbutils::AddLargeintField(cds, "OWNER_ID");
    AddLookup(cds, "luOwnerName", 100, "Владелец", "OWNER_ID", SysDM().cds_SysUser_, "REALNAME");
    Dbutils::AddStringField(cds, "REMARK", 255, "Комментарий");
    Dbutils::AddStringField(cds, "INFO_EXECUTER", 1000, "Исполнитель");
    cdsEXECUTERS_LIST = Dbutils::AddStringField(cds, "EXECUTERS_LIST", 4000, "Исполнители");
    cdsEXECUTERS_LIST->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
        cdsEXECUTERS_LISTGetText(Sender, Text, DisplayText);
    };
    cdsPARENT_ID = Dbutils::AddLargeintField(cds, "PARENT_ID");
    cdsGROUP_ID = Dbutils::AddLargeintField(cds, "GROUP_ID");
    cdsMEASURE_ID = Dbutils::AddLargeintField(cds, "MEASURE_ID");
    cdsPARENT_MEASURE_ID = Dbutils::AddLargeintField(cds, "PARENT_MEASURE_ID");
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
        cdsFilterRecord(DataSet, Accept);
    };
    cds->SetFiltered(true);

    // The store's columns are the data fields, so an empty answer still has them.
    OwnDataStore->SetProviderName("ARMDIRECTOR");
    OwnDataStore->SetPacketSize(100);
    for (TField* Field : cds->Fields())
        if (Field->FieldKind() == fkData)
            OwnDataStore->AddFieldDef(Field->FieldName(), Field->DataType(), Field->Size());
    OwnDataStore->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    OwnDataStore->SetIndexFields("LINE_NUMBER");
    OwnDataStore->SetKeyFields("TABLE_NAME;ID");
    OwnDataStore->IndexDefs().Add("TABLE_NAME_ID", "TABLE_NAME;ID", true, true);
    OwnDataStore->OnGetPrimaryIndex = [this](TNDataStore* Sender) {
        return DataStoreGetPrimaryIndex(Sender);
    };
    cds->SetIndexFields("LINE_NUMBER");

    // The host list's status column takes its place among the workstation's own.
    for (const char* Field : {"DOC_NUMBER", "CAPTION", "DATE", "SCHEDULE_DATE", "EXECUTERS_LIST",
                              "luOwnerName", "DocStatus_Name", "REMARK"}) {
        TColumnEh* Column = Grid->FindFieldColumn(Field);
        if (Column == nullptr)
            Column = Dbutils::AddColumn(Grid, Field);
        Column->SetIndex(Grid->Columns().Count() - 1);
        Column->Title()->SetTitleButton(false);
    }
    TDBGridEhOptions GridOptions = Grid->OptionsEh();
    GridOptions.Exclude(dghAutoSortMarking);
    GridOptions.Exclude(dghMultiSortMarking);
    Grid->SetOptionsEh(GridOptions);

    pnl_StdListFilter->SetVisible(true);
    pnl_StdListFilter->SetHeight(92);
    edtDocStatus->SetReferenceParams("68,9,67,66");

    NewLabel(pnl_StdListFilter, "lblScheduleDate", "Срок исполнения", 8, 32);
    edtStartDate = NewDateFilter("edtStartDate", "Дата с:", 104, 32);
    edtFinishDate = NewDateFilter("edtFinishDate", "по:", 224, 32);
    edtStartDate->OnChange = [this](TObject* Sender) { edtStartDateClick(Sender); };
    edtFinishDate->OnChange = [this](TObject* Sender) { edtFinishDateClick(Sender); };
    edtDateName =
        NewUserFilter("edtDateName", "Тип даты:", 344, "PL_DATE_NAMES", "CAPTION", "MULTISELECT=1");
    edtDateName->SetTop(32);

    edtOwner = NewUserFilter("edtOwner", "Владелец", 8, "SYSUSER", "REALNAME", "MULTISELECT=1");
    edtExecuters =
        NewUserFilter("edtExecuters", "Исполнители", 344, "SYSUSER", "REALNAME", "MULTISELECT=1");
    chkDisableTaskDoc = NewControl<TCheckBox>(this);
    chkDisableTaskDoc->SetName("chkDisableTaskDoc");
    chkDisableTaskDoc->SetParent(pnl_StdListFilter);
    chkDisableTaskDoc->SetCaption("Скрыть задачи");
    chkDisableTaskDoc->SetBounds(680, 60, 110, 17);
    chkDisableTaskDoc->OnClick = [this](TObject* Sender) { FilterChanged(Sender); };

    NewCopyAction->SetVisible(true);
    actCreateMeasureDoc = NewComponent<TAction>(this);
    actCreateMeasureDoc->SetName("actCreateMeasureDoc");
    actCreateMeasureDoc->SetCaption("Cоздать документ Мероприятие");
    actCreateMeasureDoc->SetActionList(ActionList);
    actCreateMeasureDoc->OnExecute = [this](TObject* Sender) {
        actCreateMeasureDocExecute(Sender);
    };
    actCreateTaskDoc = NewComponent<TAction>(this);
    actCreateTaskDoc->SetName("actCreateTaskDoc");
    actCreateTaskDoc->SetCaption("Cоздать документ Задача");
    actCreateTaskDoc->SetActionList(ActionList);
    actCreateTaskDoc->OnExecute = [this](TObject* Sender) { actCreateTaskDocExecute(Sender); };
    actCreateTaskDoc->OnUpdate = [this](TObject* Sender) { actCreateTaskDocUpdate(Sender); };

    pmNew = NewComponent<TPopupMenu>(this);
    pmNew->SetName("pmNew");
    mnuCreateMeasureDoc = NewComponent<TMenuItem>(this);
    mnuCreateMeasureDoc->SetName("mnuCreateMeasureDoc");
    mnuCreateMeasureDoc->SetAction(actCreateMeasureDoc);
    pmNew->Items()->Add(mnuCreateMeasureDoc);
    mnuCreateMeasureDoc->SetDefault(true);
    mnuCreateTaskDoc = NewComponent<TMenuItem>(this);
    mnuCreateTaskDoc->SetName("mnuCreateTaskDoc");
    mnuCreateTaskDoc->SetAction(actCreateTaskDoc);
    pmNew->Items()->Add(mnuCreateTaskDoc);
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(pmNew);

    FPopupSeparator = NewComponent<TMenuItem>(this);
    FPopupSeparator->SetName("mnuTaskSeparator");
    FPopupSeparator->SetCaption(cLineCaption);
    FPopupTaskItem = NewComponent<TMenuItem>(this);
    FPopupTaskItem->SetName("mnuPopupCreateTaskDoc");
    FPopupTaskItem->SetAction(actCreateTaskDoc);
}

TZCDateEdit* TfrmARMDirectorList::NewDateFilter(const std::string& Name, const std::string& Caption,
                                                int Left, int Top) {
    auto* Edit = NewControl<TZCDateEdit>(this);
    Edit->SetName(Name);
    Edit->SetParent(pnl_StdListFilter);
    Edit->SetBounds(Left + 28, Top, 85, 21);
    NewLabel(pnl_StdListFilter, "lbl" + Name.substr(3), Caption, Left, Top)->SetFocusControl(Edit);
    return Edit;
}

TReferenceEdit* TfrmARMDirectorList::NewUserFilter(const std::string& Name,
                                                   const std::string& Caption, int Left,
                                                   const std::string& RefName,
                                                   const std::string& ResultField,
                                                   const std::string& Params) {
    auto* Edit = NewControl<TReferenceEdit>(this);
    Edit->SetName(Name);
    Edit->SetParent(pnl_StdListFilter);
    Edit->SetBounds(Left + 80, 60, 240, 21);
    Edit->SetRefName(RefName);
    Edit->SetKeyFieldName("ID");
    Edit->SetResultFieldName(ResultField);
    Edit->SetReferenceParams(Params);
    Edit->OnChange = [this](TObject* Sender) { FilterChanged(Sender); };
    NewLabel(pnl_StdListFilter, "lbl" + Name.substr(3), Caption, Left, 60)->SetFocusControl(Edit);
    return Edit;
}

void TfrmARMDirectorList::Init(const std::string& AEditorName, IClientObject* AObj,
                               const std::string& AEditParams,
                               const std::vector<int64_t>& AUsedClasses) {
    TStdDocListForm::Init(AEditorName, AObj, AEditParams, AUsedClasses);
    for (TReferenceEdit* Edit : {edtOwner, edtExecuters, edtDateName})
        Edit->SetObj(AObj);
}

// ---- Loading and showing ----

void TfrmARMDirectorList::SetDataStoreParams() {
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
    Text = DisplayText ? TrimLeft(Sender->AsString()) : Sender->AsString();
}

void TfrmARMDirectorList::cdsEXECUTERS_LISTGetText(TField* Sender, std::string& Text, bool) {
    const std::string Value = Sender->AsString();
    if (Value.empty()) {
        Text.clear();
        return;
    }
    const int Cached = executersMap.IndexOfName(Value);
    if (Cached >= 0) {
        Text = executersMap.ValueFromIndex(Cached);
        return;
    }
    TStringList IDs;
    IDs.SetCommaText(Value);
    TStringList Names;
    for (int I = 0; I < IDs.Count(); ++I)
        Names.Add(VarToStr(SysDM().cds_SysUser_->Lookup("ID", Variant(IDs[I]), "REALNAME")));
    Text = Names.CommaText();
    executersMap.Add(IDs.CommaText() + "=" + Text);
}

void TfrmARMDirectorList::GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                            TColor& Background, TGridDrawState State) {
    TStdDocListForm::GridGetCellParams(Sender, Column, AFont, Background, State);
    // The selected row keeps the grid's own highlight while the grid has the focus.
    if ((State.Contains(gdSelected) && Grid->Focused()) || !HasRows())
        return;
    const Variant Color =
        PlanningDM().cdsDispStatus->Lookup("ID", cdsDISPSTATUS_ID->Value(), "COLOR");
    if (!VarIsNull(Color) && !VarIsEmpty(Color))
        Background = static_cast<TColor>(Color.AsInt64());
}

void TfrmARMDirectorList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    Accept =
        ListPasses(edtOwner->ValueText(), DataSet->FieldByName("OWNER_ID")->AsString()) &&
        ListPasses(edtExecuters->ValueText(), DataSet->FieldByName("EXECUTERS_LIST")->AsString());
}

void TfrmARMDirectorList::edtStartDateClick(TObject* Sender) {
    if (FOrderingDates)
        return;
    const TDateTime Start = edtStartDate->Date();
    if (Start > 0 && Start > edtFinishDate->Date()) {
        FOrderingDates = true;
        edtFinishDate->SetDate(Start);
        FOrderingDates = false;
    }
    FilterChanged(Sender);
}

void TfrmARMDirectorList::edtFinishDateClick(TObject* Sender) {
    if (FOrderingDates)
        return;
    const TDateTime Finish = edtFinishDate->Date();
    if (Finish > 0 && Finish < edtStartDate->Date()) {
        FOrderingDates = true;
        edtStartDate->SetDate(Finish);
        FOrderingDates = false;
    }
    FilterChanged(Sender);
}

void TfrmARMDirectorList::FilterChanged(TObject* Sender) {
    FilterControlClick(Sender);
}

void TfrmARMDirectorList::RefreshActionExecute(TObject* Sender) {
    TStdDocListForm::RefreshActionExecute(Sender);
    executersMap.Clear();
}

// ---- Editing ----

bool TfrmARMDirectorList::HasRows() const {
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
    EditAction->SetEnabled(RowHasDocument() &&
                           !Clientobject::UsedDocs().Find(AsID(cdsID), Index));
}

void TfrmARMDirectorList::NewCopyActionUpdate(TObject*) {
    NewCopyAction->SetEnabled(RowHasDocument());
}

void TfrmARMDirectorList::NewCopyActionExecute(TObject* Sender) {
    // The copy is of the row's own class; new documents are of the list's again afterwards.
    struct TClassReset {
        TfrmARMDirectorList* Form;
        ~TClassReset() { Form->SetDocumentClass(-1); }
    } Reset{this};
    SetDocumentClass(AsID(cdsDOCUMENTCLASS_ID));
    TStdDocListForm::NewCopyActionExecute(Sender);
}

void TfrmARMDirectorList::AddContext(TStrings& Params, int64_t MeasureDocID, int64_t DocumentID,
                                     int64_t GroupID) {
    Params.Add("ZC_MEASUREDOC_ID=" + IntToStr(MeasureDocID));
    Params.Add("ZC_MEASUREDOC_DOCUMENT_ID=" + IntToStr(DocumentID));
    Params.Add("ZC_MEASUREDOC_DOCUMENTCLASS_ID=" + IntToStr(MeasureDocClass));
    Params.Add("ZC_MEASUREDOC_PL_MEASURE_GROUP_ID=" + IntToStr(GroupID));
}

std::string TfrmARMDirectorList::GetEditParams() {
    TStringList Params;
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
    AddContext(Params, AsID(cdsID), AsID(cdsDOCUMENT_ID), AsID(cdsGROUP_ID));
    return Params.CommaText();
}

std::string TfrmARMDirectorList::TaskDocChildName() const {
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
    if (Obj == nullptr || !RowIsMeasureDoc())
        return;
    const std::string ChildName = TaskDocChildName();
    IKernel& Kernel = Obj->Kernel();
    ComPtr<IClientObject> ClassOwner = Kernel.GetClassOwner(TaskDocClass);
    // The task lives under the kernel's TASKDOC object, so that is where an
    // open one is found again.
    ComPtr<IClientObject> Child = Obj->Get_Children(ChildName);
    if (!Child && ClassOwner)
        Child = ClassOwner->Get_Children(ChildName);
    if (!Child)
        Child = Kernel.CreateObject(TaskDocClass, ClassOwner.Get(), ChildName, TaskDocParams());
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
    actCreateTaskDoc->Update();
    if (Grid->SelectedRows().Count() > 0 || !actCreateTaskDoc->Enabled())
        return;
    Items->Add(FPopupSeparator);
    Items->Add(FPopupTaskItem);
}
