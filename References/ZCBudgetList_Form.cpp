#include "References/ZCBudgetList_Form.h"

#include "Planning/PlanningUtils.h"
#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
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
    return VarToStr(Store->LookupValues(Field, Variant(Key)));
}

void SetCalculated(TDataSet* DataSet, const char* Field, const std::string& Value) {
    if (!Value.empty())
        DataSet->FieldByName(Field)->SetAsString(Value);
}

} // namespace

namespace ZCBudgetList_Form {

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
    cds->SetFiltered(true);

    Dbutils::AddColumn(Grid, "BUDGET_NAME")->SetWidth(168);
    Dbutils::AddColumn(Grid, "BudgetLevel_LU")->SetWidth(141);
    Dbutils::AddColumn(Grid, "Territory_LU")->SetWidth(188);
    Dbutils::AddColumn(Grid, "TerritoryCode_LU");

    pnl_StdListFilter->SetHeight(60);
    edtBudgLevel = NewFilterEdit("edtBudgLevel", "Уровень бюджета:", lblBudgLevel, 8);
    edtBudgLevel->SetRefParams(nullptr, "BUDGLEVEL", "ID", "CAPTION", "MULTISELECT=1");
    edtTerritory = NewFilterEdit("edtTerritory", "Территория:", lblTerritory, 32);
    edtTerritory->SetRefParams(nullptr, "TERRITORY", "ID", "CAPTION", "MULTISELECT=1");
    edtGroupCode = NewFilterEdit("edtGroupCode", "Код группы бюджета:", lblGroupCode, 56);
    edtGroupCode->SetRefParams(nullptr, "ZC_BUDGGROUP", "ID", "CODE");
    edtBudget = NewFilterEdit("edtBudget", "Бюджет:", lblBudget, 80);
    edtBudget->SetRefParams(nullptr, "BUDGET", "ID", "CAPTION");
    edtFinYear = NewFilterEdit("edtFinYear", "Год бюджета:", lblFinYear, 104);
    // Kept on the panel for the filter layout; they take no part in filtering.
    for (TControl* Hidden : std::initializer_list<TControl*>{lblGroupCode, edtGroupCode, lblBudget,
                                                             edtBudget, lblFinYear, edtFinYear})
        Hidden->SetVisible(false);
    edtBudgLevel->OnChange = [this](TObject* Sender) { FilterControlClick(Sender); };
    edtTerritory->OnChange = [this](TObject* Sender) { FilterControlClick(Sender); };

    pmNew = NewComponent<TPopupMenu>(this);
    pmNew->SetName("pmNew");
    miNew = NewComponent<TMenuItem>(this);
    miNew->SetName("miNew");
    miNew->SetAction(NewAction);
    pmNew->Items()->Add(miNew);
    miNew->SetDefault(true);
    N9 = NewComponent<TMenuItem>(this);
    N9->SetName("N9");
    N9->SetCaption("Создать несколько взаимодействующих бюджетов");
    N9->OnClick = [this](TObject* Sender) { N9Click(Sender); };
    pmNew->Items()->Add(N9);
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(pmNew);

    NewCopyAction->SetVisible(true);
    act_RestoreFilter->SetVisible(true);
    FilterPnlAction->SetVisible(true);
}

TReferenceEdit* TfrmZCBudgetList::NewFilterEdit(const std::string& Name,
                                                const std::string& LabelCaption, TLabel*& Label,
                                                int Top) {
    Label = NewControl<TLabel>(this);
    Label->SetName("lbl" + Name.substr(3));
    Label->SetParent(pnl_StdListFilter);
    Label->SetCaption(LabelCaption);
    Label->SetBounds(8, Top + 4, 120, 13);
    auto* Edit = NewControl<TReferenceEdit>(this);
    Edit->SetName(Name);
    Edit->SetParent(pnl_StdListFilter);
    Edit->SetBounds(136, Top, 300, 21);
    return Edit;
}

void TfrmZCBudgetList::Init(const std::string& AEditorName, IClientObject* AObj,
                            const std::string& AEditParams, bool AIsReference) {
    for (TReferenceEdit* Edit : {edtBudgLevel, edtTerritory, edtGroupCode, edtBudget, edtFinYear})
        Edit->SetObj(AObj);
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    FilterControlClick(nullptr);
}

void TfrmZCBudgetList::InitFilterParams() {
    TStdListForm::InitFilterParams();
    UpdateFilters();
    FilterControlClick(nullptr);
}

void TfrmZCBudgetList::SetParamsDataStore() {
    TStdListForm::SetParamsDataStore();
    UpdateFilters();
}

void TfrmZCBudgetList::UpdateFilters() {
    const std::pair<TReferenceEdit*, const char*> Pickers[] = {{edtBudgLevel, "BUDGLEVEL_ID"},
                                                               {edtTerritory, "TERRITORY_ID"}};
    for (const auto& [Edit, Field] : Pickers) {
        const std::string IDs = Edit->ValueText();
        if (IDs.empty()) {
            if (const int Index = FFilters.IndexOfName(Field); Index >= 0)
                FFilters.Delete(Index);
            continue;
        }
        FFilters.SetValues(Field, "," + IDs + ",");
    }
}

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
        const int Value = Year->AsInteger();
        if (Value < FYearBegin)
            FYearBegin = Value;
        if (Value > FYearEnd)
            FYearEnd = Value;
    }
    for (const char* Name : FilterFields) {
        if (!Accept)
            return;
        const int Index = FFilters.IndexOfName(Name);
        if (Index < 0)
            continue;
        TField* Field = DataSet->FindField(Name);
        const std::string Value = Field != nullptr ? Field->AsString() : std::string();
        Accept = FFilters.ValueFromIndex(Index).find("," + Value + ",") != std::string::npos;
    }
}

void TfrmZCBudgetList::FormCreate(TObject* Sender) {
    TStdListForm::FormCreate(Sender);
    FFilters.Clear();
    FYearBegin = SysDM().WorkYear();
    FYearEnd = FYearBegin;
}

void TfrmZCBudgetList::FormShow(TObject* Sender) {
    TStdListForm::FormShow(Sender);
    InitYearsEdit();
}

void TfrmZCBudgetList::RefreshActionExecute(TObject* Sender) {
    TStdListForm::RefreshActionExecute(Sender);
    InitYearsEdit();
}

void TfrmZCBudgetList::InitYearsEdit() {
    PlanningUtils::InitYearsReferenceEdit(edtFinYear, true, FYearBegin, FYearEnd, false);
}

void TfrmZCBudgetList::DeleteActionUpdate(TObject* Sender) {
    TStdListForm::DeleteActionUpdate(Sender);
    DeleteAction->SetEnabled(DeleteAction->Enabled() && cds->Active() && !cds->IsEmpty() &&
                             CurrentID() != 0);
}

void TfrmZCBudgetList::N9Click(TObject*) {
    ZCRefBookUtils::ShowChildPicker(GetObj(), "BUDGET", "budget_ref", "MULTISELECT=1");
}

std::string TfrmZCBudgetList::InsertBudget(const std::string& BudgetID) {
    XmlElement Request = Xmlutils::CreateDocumentWithRoot("REFERENCE");
    Request.SetAttribute("ref_name", "ZC_BUDGET");
    Request.SetAttribute("action", "insert");
    Request.SetAttribute("ID", "");
    Request.SetAttribute("BUDGET_ID", BudgetID);
    try {
        Servintf::ExecXML(Request);
    } catch (const Exception& E) {
        return E.Message().empty() ? std::string("ошибка сервера") : E.Message();
    }
    return std::string();
}

void TfrmZCBudgetList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                   bool& Handled) {
    TStdListForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Sender == nullptr || EventCode != hecResult || !SameText(Sender->Name(), "budget_ref"))
        return;
    Handled = true;
    TStringList IDs;
    if (ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>())
        IDs.SetCommaText(VarToStr(Picker->Get_FieldValues("ID")));
    // Every chosen budget gets its request: one refusal must not cost the others.
    std::vector<std::pair<std::string, std::string>> Failures;
    for (int I = 0; I < IDs.Count(); ++I) {
        const std::string ID = Trim(IDs[I]);
        if (ID.empty())
            continue;
        const std::string Refusal = InsertBudget(ID);
        if (Refusal.empty())
            continue;
        std::string Caption = LookupText(ExpenseDM().ndsBudget_, "CAPTION", ID);
        Failures.emplace_back(Caption.empty() ? ID : Caption, Refusal);
    }
    RefreshList(false);
    if (!Failures.empty())
        Utils::ShowMessage(ZCBudgetList_Form::NotCreatedMessage(Failures), MB_OK | MB_ICONWARNING);
}
