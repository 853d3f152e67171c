/*
 * Lists the interacting budgets, filters them on the client by level and territory, and creates
 * several at once from a choice of host budgets. UpdateFilters turns the two pickers into
 * comma-framed lists in FFilters, which cdsFilterRecord tests record by record; the same handler
 * gathers the span of budget years that InitYearsEdit passes to the year edit. A multiple choice
 * goes from N9Click to NotifyEvent, which sends one insert request per budget, refreshes the list
 * and reports the refusals together.
 */
#include "References/ZCBudgetList_Form.h"

#include "Planning/PlanningUtils.h"
#include "References/ZCRefBookUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <initializer_list>

namespace {

// The fields the filter tests, in the order it tests them.
constexpr const char* FilterFields[] = {"BUDGLEVEL_ID", "TERRITORY_ID", "BUDGET_ID", "BUDG_FINYEAR"};

// Field of the store's row keyed Key; empty when Key is empty or not found.
std::string LookupText(const TNDataStore* Store, const std::string& Field, const std::string& Key) {
    if (Key.empty())
        return std::string();
    // A key that is not found gives a null value, which VarToStr turns into empty text.
    return VarToStr(Store->LookupValues(Field, Variant(Key)));
}

// Leaves the field alone when there is no text, so a failed lookup writes nothing into the record.
void SetCalculated(TDataSet* DataSet, const char* Field, const std::string& Value) {
    if (!Value.empty())
        DataSet->FieldByName(Field)->SetAsString(Value);
}

} // namespace

namespace ZCBudgetList_Form {

// Builds one heading and a line per failure, such as "Budget A: refusal text". Each pair holds the
// budget's caption, or its identifier when it has none, and then the server's message.
std::string NotCreatedMessage(const std::vector<std::pair<std::string, std::string>>& Failures) {
    std::string Text = "Не удалось создать взаимодействующие бюджеты:";
    for (const auto& [Budget, Refusal] : Failures)
        Text += "\n" + Budget + ": " + Refusal;
    return Text;
}

} // namespace ZCBudgetList_Form

TfrmZCBudgetList::TfrmZCBudgetList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCBudgetList");
    SetCaption("Взаимодействующие бюджеты");
    Constraints()->SetMinWidth(607);
    Constraints()->SetMinHeight(300);
    SetBounds(Left(), Top(), 607, 400);

    SetDataStore(PlanningDM().ndsZCBudget);
    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "BUDGET_ID")->SetVisible(false);
    Dbutils::AddStringField(cds, "BUDGET_NAME", 512, "Бюджет");
    Dbutils::AddLargeintField(cds, "TERRITORY_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "BUDGLEVEL_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "BUDG_FINYEAR")->SetVisible(false);
    Dbutils::AddStringField(cds, "BudgetLevel_LU", 255, "Уровень бюджета")->SetFieldKind(fkCalculated);
    Dbutils::AddStringField(cds, "Territory_LU", 255, "Территория")->SetFieldKind(fkCalculated);
    Dbutils::AddStringField(cds, "TerritoryCode_LU", 255, "Код территории")->SetFieldKind(fkCalculated);
    cds->OnCalcFields = [this](TDataSet* DataSet) { cdsCalcFields(DataSet); };
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); };
    // The filter is on from the start and stays on even with no criteria, because its handler also
    // gathers the year span. With FFilters empty it turns no record away.
    cds->SetFiltered(true);

    Dbutils::AddColumn(Grid, "BUDGET_NAME")->SetWidth(168);
    Dbutils::AddColumn(Grid, "BudgetLevel_LU")->SetWidth(141);
    Dbutils::AddColumn(Grid, "Territory_LU")->SetWidth(188);
    Dbutils::AddColumn(Grid, "TerritoryCode_LU");

    pnl_StdListFilter->SetHeight(60);
    // Both filter pickers share this handler, so a change in either one is treated alike.
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    // The group, budget and year edits stay on the panel for its layout; they filter nothing.
    TFormBuilder B(this, pnl_StdListFilter);
    B.LabelsBeside(128, 120).Rows({
        {.Control = edtBudgLevel, .Name = "edtBudgLevel", .At = {136, 8, 300},
         .Label = lblBudgLevel, .LabelCaption = "Уровень бюджета:",
         .Picker = {"BUDGLEVEL", "ID", "CAPTION", "MULTISELECT=1"}, .OnChange = Filter},
        {.Control = edtTerritory, .Name = "edtTerritory", .At = {136, 32, 300},
         .Label = lblTerritory, .LabelCaption = "Территория:",
         .Picker = {"TERRITORY", "ID", "CAPTION", "MULTISELECT=1"}, .OnChange = Filter},
        {.Control = edtGroupCode, .Name = "edtGroupCode", .At = {136, 56, 300},
         .Label = lblGroupCode, .LabelCaption = "Код группы бюджета:",
         .Picker = {"ZC_BUDGGROUP", "ID", "CODE"}},
        {.Control = edtBudget, .Name = "edtBudget", .At = {136, 80, 300}, .Label = lblBudget,
         .LabelCaption = "Бюджет:", .Picker = {"BUDGET"}},
        {.Control = edtFinYear, .Name = "edtFinYear", .At = {136, 104, 300}, .Label = lblFinYear,
         .LabelCaption = "Год бюджета:"},
    });
    for (TControl* Hidden : std::initializer_list<TControl*>{lblGroupCode, edtGroupCode, lblBudget,
                                                             edtBudget, lblFinYear, edtFinYear})
        Hidden->SetVisible(false);

    // The first item reuses NewAction and so follows its enabled state; the second opens the
    // picker for creating several budgets.
    pmNew = B.AddMenu("pmNew", {{.Handle = &miNew, .Name = "miNew", .Action = NewAction, .Default = true},
                                {.Handle = &N9, .Name = "N9",
                                 .Caption = "Создать несколько взаимодействующих бюджетов",
                                 .OnClick = [this](TObject* Sender) { N9Click(Sender); }}});
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(pmNew);

    NewCopyAction->SetVisible(true);
    act_RestoreFilter->SetVisible(true);
    FilterPnlAction->SetVisible(true);
}

void TfrmZCBudgetList::Init(const std::string& AEditorName, IClientObject* AObj,
                            const std::string& AEditParams, bool AIsReference) {
    Referenceedit::SetObjOfEdits(this, AObj);
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    FilterControlClick(nullptr);
}

void TfrmZCBudgetList::InitFilterParams() {
    TStdListForm::InitFilterParams();
    // The criteria are rebuilt after the base has run, so that they reflect what the pickers hold
    // at that moment, and before the filter handler is called.
    UpdateFilters();
    FilterControlClick(nullptr);
}

void TfrmZCBudgetList::SetParamsDataStore() {
    TStdListForm::SetParamsDataStore();
    UpdateFilters();
}

// Brings FFilters in line with the pickers, keeping at most one entry per field. It changes only
// the criteria and does not itself make the data set filter again.
void TfrmZCBudgetList::UpdateFilters() {
    const std::pair<TReferenceEdit*, const char*> Pickers[] = {{edtBudgLevel, "BUDGLEVEL_ID"},
                                                               {edtTerritory, "TERRITORY_ID"}};
    for (const auto& [Edit, Field] : Pickers) {
        const std::string IDs = Edit->ValueText();
        if (IDs.empty()) {
            // An emptied picker must lose its entry: a missing entry means no restriction, while
            // one left behind would go on filtering by the old choice.
            if (const int Index = FFilters.IndexOfName(Field); Index >= 0)
                FFilters.Delete(Index);
            continue;
        }
        // A choice of 3 and 17 is kept as ",3,17,", the framed form that cdsFilterRecord searches.
        FFilters.SetValues(Field, "," + IDs + ",");
    }
}

// Fills the three display columns from the two identifiers in the record. The territory's name and
// code come from the same row of the territory store.
void TfrmZCBudgetList::cdsCalcFields(TDataSet* DataSet) {
    const std::string Level = DataSet->FieldByName("BUDGLEVEL_ID")->AsString();
    const std::string Territory = DataSet->FieldByName("TERRITORY_ID")->AsString();
    SetCalculated(DataSet, "BudgetLevel_LU", LookupText(ExpenseDM().ndsBudgLevel_, "CAPTION", Level));
    SetCalculated(DataSet, "Territory_LU", LookupText(ClientDM().ndsTerritory_, "CAPTION", Territory));
    SetCalculated(DataSet, "TerritoryCode_LU", LookupText(ClientDM().ndsTerritory_, "CODE", Territory));
}

void TfrmZCBudgetList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    // A record without a year says nothing about the range.
    if (TField* Year = DataSet->FindField("BUDG_FINYEAR"); Year != nullptr && !Year->IsNull()) {
        // The span is widened before the criteria are tested, so records that are then turned away
        // count too. Starting from 2024, records of 2022 and 2025 make it 2022 to 2025; it never
        // narrows here.
        const int Value = Year->AsInteger();
        if (Value < FYearBegin)
            FYearBegin = Value;
        if (Value > FYearEnd)
            FYearEnd = Value;
    }
    for (const char* Name : FilterFields) {
        // The criteria are joined by "and": the first one that fails settles the result.
        if (!Accept)
            return;
        const int Index = FFilters.IndexOfName(Name);
        // A field without an entry in FFilters does not restrict the list.
        if (Index < 0)
            continue;
        TField* Field = DataSet->FindField(Name);
        // A missing field or a null value becomes empty text, searched for as ",,"; a list such as
        // ",3,17," does not contain that, so the record is rejected.
        const std::string Value = Field != nullptr ? Field->AsString() : std::string();
        // The framing commas make whole identifiers match: in ",3,17," the value 3 is found, but 7
        // is not.
        Accept = FFilters.ValueFromIndex(Index).find("," + Value + ",") != std::string::npos;
    }
}

void TfrmZCBudgetList::FormCreate(TObject* Sender) {
    TStdListForm::FormCreate(Sender);
    FFilters.Clear();
    // The span starts as the single work year, so that year stays in the range even if no record
    // has it.
    FYearBegin = SysDM().WorkYear();
    FYearEnd = FYearBegin;
}

void TfrmZCBudgetList::FormShow(TObject* Sender) {
    TStdListForm::FormShow(Sender);
    InitYearsEdit();
}

void TfrmZCBudgetList::RefreshActionExecute(TObject* Sender) {
    TStdListForm::RefreshActionExecute(Sender);
    // A refresh can bring in records of further years, so the year edit is given its range again
    // after the base has finished.
    InitYearsEdit();
}

void TfrmZCBudgetList::InitYearsEdit() {
    PlanningUtils::InitYearsReferenceEdit(edtFinYear, true, FYearBegin, FYearEnd, false);
}

void TfrmZCBudgetList::DeleteActionUpdate(TObject* Sender) {
    TStdListForm::DeleteActionUpdate(Sender);
    // The base's decision is kept and only narrowed. A row whose identifier is 0 has no stored
    // record of its own to delete, just as the budget editor opens such a row for viewing only.
    DeleteAction->SetEnabled(DeleteAction->Enabled() && cds->Active() && !cds->IsEmpty() &&
                             CurrentID() != 0);
}

void TfrmZCBudgetList::N9Click(TObject*) {
    // Only opens the picker; the choice comes back later through NotifyEvent under the same name,
    // "budget_ref", so the two strings must stay equal.
    ZCRefBookUtils::ShowChildPicker(GetObj(), "BUDGET", "budget_ref", "MULTISELECT=1");
}

// Sends one insert request and reports the outcome as text instead of an exception, so that the
// caller's loop can go on. An empty result means success.
std::string TfrmZCBudgetList::InsertBudget(const std::string& BudgetID) {
    const XmlElement Request =
        RequestXML::Reference("ZC_BUDGET", "insert", {{"ID", ""}, {"BUDGET_ID", BudgetID}});
    try {
        Servintf::ExecXML(Request);
    } catch (const Exception& E) {
        // An exception without a message gets a general text, since an empty string would be taken
        // for success.
        return E.Message().empty() ? std::string("ошибка сервера") : E.Message();
    }
    return std::string();
}

void TfrmZCBudgetList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                   bool& Handled) {
    TStdListForm::NotifyEvent(Sender, EventCode, Data, Handled);
    std::string Chosen;
    // Events that are not this picker's choice end here, before any request is sent or the list is
    // refreshed.
    if (!ZCRefBookUtils::PickerChoice(Sender, EventCode, "budget_ref", Handled, Chosen))
        return;
    TStringList IDs;
    // A choice of "4,9" gives two entries and so two separate requests; blank entries are skipped
    // below.
    IDs.SetCommaText(Chosen);
    // Every chosen budget gets its request: one refusal must not cost the others.
    std::vector<std::pair<std::string, std::string>> Failures;
    for (int I = 0; I < IDs.Count(); ++I) {
        const std::string ID = Trim(IDs[I]);
        if (ID.empty())
            continue;
        const std::string Refusal = InsertBudget(ID);
        if (Refusal.empty())
            continue;
        // The user is shown the budget's caption where the expense module knows it, and the bare
        // identifier otherwise.
        std::string Caption = LookupText(ExpenseDM().ndsBudget_, "CAPTION", ID);
        Failures.emplace_back(Caption.empty() ? ID : Caption, Refusal);
    }
    // Done even when some requests were refused, because the others may have added records, and
    // before the message, so that the refreshed list is already behind it.
    RefreshList(false);
    if (!Failures.empty())
        Utils::ShowMessage(ZCBudgetList_Form::NotCreatedMessage(Failures), MB_OK | MB_ICONWARNING);
}
