/*
 * Builds and runs a list form whose rows are narrowed on the client. The constructor makes the
 * fields, lookups, columns and filter controls, and FormCreate makes FFilter, the list of
 * name=value entries that the rest share. SetParamsDataStore copies the panel into FFilter, and
 * the data set then puts its rows to cdsFilterRecord, which reads those entries. Init locks a
 * branch named by the opener and fits controls and columns to the kind given in OWNER.
 * GetEditParams hands that kind on to the documents opened from the list.
 */
#include "References/ZCInvestmentProjectList_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/host/FormBuilder.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/spreadsheet/Ssutils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Std_dm.h"

#include <initializer_list>
#include <utility>

namespace {

// Blank or non-numeric text counts as code 0, so a null field and a stored 0 get the same caption;
// " 1 " is trimmed and read as 1.
int CodeOf(const std::string& Value) {
    return StrToIntDef(Trim(Value), 0);
}

// The text a filter compares: the stored value, empty for null.
std::string RawText(const TField* Field) {
    // The stored value is used and not the display text: PROJECT_GROUP and PROGRAM_TYPE display
    // words, which would never match a code such as "0". It also keeps their OnGetText handlers
    // from calling themselves.
    return Field->Data().Null ? std::string() : Field->Data().Text;
}

} // namespace

namespace ZCInvestmentProjectList_Form {

// The same two texts stand after "Все" in the items of fltProjectGroup, where item 1 filters code
// 0 and item 2 code 1. A change of text or order here has to be made there as well;
// ProgramTypeText and fltProgramType are tied in the same way.
std::string ProjectGroupText(const std::string& Value) {
    return CodeOf(Value) == 0 ? "Ранее финансируемые" : "Вновь начинаемые";
}

std::string ProgramTypeText(const std::string& Value) {
    return CodeOf(Value) == 0 ? "Целевая программа" : "Непрограммная деятельность";
}

bool FilterAdmits(const std::string& Entry, const std::string& Value) {
    // Both spellings mean no restriction: a picker without a choice gives empty text, and a combo
    // box on "Все" gives "-1".
    if (Entry.empty() || Entry == "-1")
        return true;
    // Commas around both sides make the match whole: entry "3,15" becomes ",3,15,", which holds
    // ",15," but not ",5,". An empty value searches for ",,", which a plain list of codes does not
    // contain, so a null field fails a restricting entry.
    return ("," + Entry + ",").find("," + Value + ",") != std::string::npos;
}

} // namespace ZCInvestmentProjectList_Form

TZCInvestmentProjectListForm::TZCInvestmentProjectListForm(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("ZCInvestmentProjectListForm");
    SetCaption("Объекты финансирования");
    SetBounds(Left(), Top(), 800, 500);
    SetDataStore(PlanningDM().ndsZCInvestmentProject);

    BuildFields();
    BuildFilters();
    NewCopyAction->SetVisible(true);
    act_RestoreFilter->SetVisible(true);
    FilterPnlAction->SetVisible(true);
}

// Each hidden key field carries the value through which a _LU lookup field finds its caption. A
// lookup names its key as a string, so renaming a key field here means changing the matching
// AddLookupField call too. The order of the fields does not set the order of the columns; the list
// at the end does.
void TZCInvestmentProjectListForm::BuildFields() {
    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION")->SetVisible(false);
    Dbutils::AddStringField(cds, "CAPTION", 512, "Наименование");
    Dbutils::AddStringField(cds, "RELIZ_DATE", 256, "Срок реализации");
    // The field keeps its number and the handler changes what is displayed, so filtering still
    // works on codes.
    Dbutils::AddLargeintField(cds, "PROJECT_GROUP", "Группа")->OnGetText =
        [this](TField* Sender, std::string& Text, bool DisplayText) {
            cdsPROJECT_GROUPGetText(Sender, Text, DisplayText);
        };
    Dbutils::AddLargeintField(cds, "PL_DEPTAFFILIATION_ID", "Отрасль")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ORG_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "PROGRAM_TYPE", "Принадлежность")->OnGetText =
        [this](TField* Sender, std::string& Text, bool DisplayText) {
            cdsPROGRAM_TYPEGetText(Sender, Text, DisplayText);
        };
    Dbutils::AddLargeintField(cds, "ZC_TARGET_PROGRAM_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ZC_BUDGET_ID")->SetVisible(false);
    ZCRefBookUtils::SetAmountFormats(Dbutils::AddField(cds, "PROJECT_POWER", ftFMTBcd, 4, "Мощность проекта"));
    Dbutils::AddLargeintField(cds, "UNIT_ID")->SetVisible(false);
    using TNamed = std::pair<const char*, const char*>;
    // The four amounts differ in name and label alone and take 2 decimals, against 4 for
    // PROJECT_POWER above.
    for (const auto& [Name, Label] : {TNamed{"AMOUNT_ORDER", "Согласно заявке МО"},
                                      TNamed{"AMOUNT_DEP", "По предложению отраслевого департамента"},
                                      TNamed{"AMOUNT_ORG", "По предложению ГРБС"},
                                      TNamed{"AMOUNT_DRVS", "По предложению ДЭРВС"}})
        ZCRefBookUtils::SetAmountFormats(Dbutils::AddField(cds, Name, ftFMTBcd, 2, Label));
    Dbutils::AddStringField(cds, "DESCRIPTION", 512, "Описание");
    Dbutils::AddLargeintField(cds, "OBJTYPE_ID")->SetVisible(false);
    Dbutils::AddStringField(cds, "CODE", 25, "Код");
    ZCRefBookUtils::AddLookupField(cds, "PlDeptAffiliationCaption_LU", 255, "Отрасль",
                                   "PL_DEPTAFFILIATION_ID", PlanningDM().cdsPlDeptAffiliation, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "OrgCaption_LU", 255, "ГРБС", "ORG_ID", StdDM().cds_Org_, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "ZCTargetProgramCaption_LU", 512, "Название программы",
                                   "ZC_TARGET_PROGRAM_ID", PlanningDM().cdsZCTargetProgram, "CAPTION");
    ZCRefBookUtils::AddLookupField(cds, "ZCBudgetCaption_LU", 512, "Взаимодействующий бюджет",
                                   "ZC_BUDGET_ID", PlanningDM().cdsZCBudget, "BUDGET_NAME");
    ZCRefBookUtils::AddLookupField(cds, "UnitCaption_LU", 100, "Единица измерения", "UNIT_ID",
                                   ClientDM().cds_Unit_, "NAME");
    ZCRefBookUtils::AddLookupField(cds, "ObjTypeCaption_LU", 255, "Категория", "OBJTYPE_ID",
                                   PlanningDM().cdsPlObjType, "CAPTION");
    // The handler is set before filtering is switched on, so the data set is never filtered
    // without it.
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); };
    cds->SetFiltered(true);

    // This is the left-to-right order of the columns. Init later removes some of them by these
    // same names, according to OWNER.
    for (const char* Field :
         {"CAPTION", "PROJECT_GROUP", "PlDeptAffiliationCaption_LU", "OrgCaption_LU", "PROGRAM_TYPE",
          "ZCTargetProgramCaption_LU", "ZCBudgetCaption_LU", "PROJECT_POWER", "RELIZ_DATE",
          "UnitCaption_LU", "AMOUNT_ORDER", "AMOUNT_DEP", "AMOUNT_ORG", "AMOUNT_DRVS",
          "ObjTypeCaption_LU", "CODE"})
        Dbutils::AddColumn(Grid, Field);
}

// Budget, group and program kind on the first row, chief administrator and
// branch on the second; the recalculation on the tool bar.
void TZCInvestmentProjectListForm::BuildFilters() {
    pnl_StdListFilter->SetHeight(96);
    // One handler serves all five controls, since a change in any of them calls for the same work:
    // the whole panel is read again by SetParamsDataStore.
    const TNotifyEvent Filter = [this](TObject* Sender) { FilterControlClick(Sender); };
    TFormBuilder B(this, pnl_StdListFilter);
    // The pickers allow several choices, which arrive as a comma list of IDs, the form
    // FilterAdmits expects. The combo boxes allow one, and their item order matters because
    // SetParamsDataStore turns the position into a code.
    B.LabelsAbove(180).Rows({
        {.Control = fltZCBudget, .Name = "fltZCBudget", .At = {8, 24, 180}, .Label = lblZCBudget,
         .LabelCaption = "Взаимодействующий бюджет:",
         .Picker = {"ZC_BUDGET", "ID", "BUDGET_NAME", "MULTISELECT=1"}, .OnChange = Filter},
        {.Control = fltProjectGroup, .Name = "fltProjectGroup", .At = {196, 24, 180},
         .Label = lblProjectGroup, .LabelCaption = "Группа:",
         .Items = {"Все", "Ранее финансируемые", "Вновь начинаемые"}, .OnChange = Filter},
        {.Control = fltProgramType, .Name = "fltProgramType", .At = {384, 24, 180},
         .Label = lblProgramType, .LabelCaption = "Принадлежность к программе:",
         .Items = {"Все", "Целевая программа", "Непрограммная деятельность"}, .OnChange = Filter},
        {.Control = fltOrg, .Name = "fltOrg", .At = {8, 68, 180}, .Label = lblOrg,
         .LabelCaption = "ГРБС:", .Picker = {"ORG", "ID", "CAPTION", "MULTISELECT=1"},
         .OnChange = Filter},
        {.Control = fltPlDeptAffiliation, .Name = "fltPlDeptAffiliation", .At = {196, 68, 180},
         .Label = lblPlDeptAffiliation, .LabelCaption = "Отрасль:",
         .Picker = {"PL_DEPTAFFILIATION", "ID", "CAPTION", "MULTISELECT=1"}, .OnChange = Filter},
    });
    B.On(ToolBar).Rows({{.Control = btnCCRecalc, .Name = "btnCCRecalc",
                         .Caption = "Запустить пересчет зависимых данных",
                         .Hint = "Запустить пересчет зависимых данных",
                         .OnClick = [this](TObject* Sender) { btnCCRecalcClick(Sender); }}});
}

TZCInvestmentProjectListForm::~TZCInvestmentProjectListForm() {
    // Called here and not left to the base destructor: once this destructor has ended, virtual
    // calls no longer reach this class's overrides, and FFilter is gone.
    DoDestroy();
}

void TZCInvestmentProjectListForm::FormCreate(TObject* Sender) {
    TStdListForm::FormCreate(Sender);
    FFilter = std::make_unique<TStringList>();
    // Every entry starts empty, which admits all rows. The names are also the names of the data
    // set's fields, by which cdsFilterRecord finds the value to compare.
    for (const char* Key : {"PL_DEPTAFFILIATION_ID", "ZC_BUDGET_ID", "ORG_ID", "PROJECT_GROUP", "PROGRAM_TYPE"})
        FFilter->Add(std::string(Key) + "=");
}

void TZCInvestmentProjectListForm::FormDestroy(TObject* Sender) {
    // From here on SetFilterValue does nothing and cdsFilterRecord accepts every row, so calls
    // that still arrive while the base class closes down do no harm.
    FFilter.reset();
    TStdListForm::FormDestroy(Sender);
}

void TZCInvestmentProjectListForm::SetFilterValue(const std::string& Name, const std::string& Value) {
    // The list exists between FormCreate and FormDestroy; a call outside that span is ignored.
    if (!FFilter)
        return;
    // Entries keep their place even when emptied: the filter walks them in order.
    const int Index = FFilter->IndexOfName(Name);
    // The whole string is replaced instead of going through the list's Values, because in the VCL
    // an empty value set that way deletes the entry.
    if (Index < 0)
        FFilter->Add(Name + "=" + Value);
    else
        FFilter->SetStrings(Index, Name + "=" + Value);
}

void TZCInvestmentProjectListForm::Init(const std::string& AEditorName, IClientObject* AObj,
                                        const std::string& AEditParams, bool AIsReference) {
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    Referenceedit::SetObjOfEdits(this, AObj);
    // In selection mode the saved filter is restored through the base method directly. The branch
    // picker is still enabled at this point, so this class's override would add nothing; the
    // opener's branch is applied just below and wins over a restored one.
    if (AIsReference)
        TStdListForm::act_RestoreFilterExecute(nullptr);

    const std::string Branch = GetFormParamValue("PL_DEPTAFFILIATION_FILTER");
    if (!Branch.empty()) {
        // Disabling the picker is more than looks: SetParamsDataStore skips the branch of a
        // disabled picker, and act_RestoreFilterExecute puts its value back. The entry is written
        // before RefreshList so that the reload already works with it.
        fltPlDeptAffiliation->SetEnabled(false);
        fltPlDeptAffiliation->SetColor(clBtnFace);
        SetFilterValue("PL_DEPTAFFILIATION_ID", Branch);
        fltPlDeptAffiliation->SetValue(Variant(Branch));
        RefreshList(true);
    }

    FOwner = GetFormParamValue("OWNER");
    if (FOwner.empty())
        FOwner = "FIN_OBJECT";
    // An OWNER other than these two keeps all filters, all columns and the constructor's caption.
    // For "FIN_OBJECT" the hidden combo boxes still exist, and SetParamsDataStore goes on reading
    // them.
    if (FOwner == "FIN_OBJECT") {
        for (TControl* Control : std::initializer_list<TControl*>{lblProjectGroup, fltProjectGroup,
                                                                   lblProgramType, fltProgramType})
            Control->SetVisible(false);
        for (const char* Field : {"PROJECT_GROUP", "PROGRAM_TYPE", "ZCTargetProgramCaption_LU",
                                  "PROJECT_POWER", "RELIZ_DATE", "UnitCaption_LU"})
            ZCRefBookUtils::RemoveColumn(Grid, Field);
    } else if (FOwner == "INVESTMENT_PROJECT") {
        SetCaption("Инвестиционные проекты");
        ZCRefBookUtils::RemoveColumn(Grid, "ObjTypeCaption_LU");
    }
}

void TZCInvestmentProjectListForm::SetParamsDataStore() {
    TStdListForm::SetParamsDataStore();
    // A locked branch was put into FFilter by Init and must not be overwritten from the panel.
    if (fltPlDeptAffiliation->Enabled())
        SetFilterValue("PL_DEPTAFFILIATION_ID", fltPlDeptAffiliation->ValueText());
    SetFilterValue("ZC_BUDGET_ID", fltZCBudget->ValueText());
    SetFilterValue("ORG_ID", fltOrg->ValueText());
    // Item 0, "Все", becomes "-1" and restricts nothing; item 1 becomes code "0" and item 2 code
    // "1".
    SetFilterValue("PROJECT_GROUP", IntToStr(fltProjectGroup->ItemIndex() - 1));
    SetFilterValue("PROGRAM_TYPE", IntToStr(fltProgramType->ItemIndex() - 1));
}

void TZCInvestmentProjectListForm::act_RestoreFilterExecute(TObject* Sender) {
    TStdListForm::act_RestoreFilterExecute(Sender);
    // The base call restores the panel, the locked picker included. FFilter still holds the
    // opener's branch, so the picker is set back from it and goes on showing what the rows are
    // filtered by.
    if (!fltPlDeptAffiliation->Enabled() && FFilter)
        fltPlDeptAffiliation->SetValue(Variant(FFilter->Values("PL_DEPTAFFILIATION_ID")));
}

std::string TZCInvestmentProjectListForm::GetEditParams() {
    TStringList Params;
    // The base parameters are taken apart and put together again as comma text, so an OWNER
    // already among them is replaced instead of appearing twice, and values are quoted where
    // needed.
    Params.SetCommaText(TStdListForm::GetEditParams());
    Params.SetValues("OWNER", FOwner);
    return Params.CommaText();
}

void TZCInvestmentProjectListForm::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    Accept = true;
    if (!FFilter)
        return;
    // The entries are joined by "and": the first one that does not admit the row ends the check.
    // With ORG_ID=4,7 and PROJECT_GROUP=0, a row of organisation 7 in group 1 passes the first
    // entry and is refused by the second.
    for (int I = 0; I < FFilter->Count(); ++I) {
        const std::string Entry = FFilter->ValueFromIndex(I);
        if (Entry.empty() || Entry == "-1")
            continue;
        const TField* Field = DataSet->FindField(FFilter->Names(I));
        // A name without a field in the data set counts as an empty value, so a restricting entry
        // of that name hides every row.
        if (!ZCInvestmentProjectList_Form::FilterAdmits(Entry, Field != nullptr ? RawText(Field) : "")) {
            Accept = false;
            return;
        }
    }
}

void TZCInvestmentProjectListForm::cdsPROJECT_GROUPGetText(TField* Sender, std::string& Text, bool) {
    // With no rows the field has no value, which would read as code 0 and show the first text in
    // an empty grid; the test keeps the cell blank. The program type does the same.
    Text = Sender->DataSet()->IsEmpty() ? std::string()
                                        : ZCInvestmentProjectList_Form::ProjectGroupText(RawText(Sender));
}

void TZCInvestmentProjectListForm::cdsPROGRAM_TYPEGetText(TField* Sender, std::string& Text, bool) {
    Text = Sender->DataSet()->IsEmpty() ? std::string()
                                        : ZCInvestmentProjectList_Form::ProgramTypeText(RawText(Sender));
}

void TZCInvestmentProjectListForm::btnCCRecalcClick(TObject*) {
    Ssutils::RecalcFactTable("ZC_INVESTMENT_PROJECT");
}
