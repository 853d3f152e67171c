/*
 * Keeps the lines of a financing document in a store, shows them in a grid and adds them singly or
 * in bulk. Single lines go through the base list's line editor, with parameters refreshed before
 * each opening, while the bulk commands take ids from a selection dialog and pass them to
 * AddLines. LineKeyFields ties the parts together: it orders the store, defines its key index and
 * finds duplicates. Showing or hiding the investment project fields also switches the New button
 * and what AddLines writes.
 */
#include "Transfers/ZCSubFinLines_Frame.h"

#include "Planning/PlanningUtils.h"
#include "Planning/ZCBudgSelect_Form.h"
#include "Planning/ZC_Utils.h"
#include "References/ZCRefBookUtils.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>

using namespace ZCSubFinDocUtils;

namespace {

// The amounts that get a footer sum in the grid and start at zero on lines added in bulk.
constexpr const char* AmountFields[] = {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"};

} // namespace

TfrZCSubFinLines::TfrZCSubFinLines(TComponent* AOwner) : Tfr_List(AOwner) {
    BuildLines();
    BuildActions();
}

void TfrZCSubFinLines::BuildLines() {
    // Lines are numbered as they come; the document's save numbers them anew.
    Dbutils::AddFields(
        cdsLines,
        {
            {.FieldName = "LINE_NUMBER", .DataType = ftLargeint},
            {&cdsLinesZC_BUDGET_ID, "ZC_BUDGET_ID", ftLargeint, 0, "Взаимод. бюджет", true},
            {&cdsLinesAMOUNT, "AMOUNT", ftBCD, 4, "Сумма (1-й год планирования)"},
            {&cdsLinesCALCSTR, "CALCSTR", ftString, 2000},
            {&cdsLinesORG_ID, "ORG_ID", ftLargeint},
            {&cdsLinesZC_INVESTMENT_PROJECT_ID, "ZC_INVESTMENT_PROJECT_ID", ftLargeint},
            {&cdsLinesINVPROJ_CREDIT, "INVPROJ_CREDIT", ftLargeint, 0,
             "Кредит. Задолженность прошлых лет"},
            {&cdsLinesAMOUNT2YEAR, "AMOUNT2YEAR", ftBCD, 4, "Сумма (2-й год планирования)"},
            {&cdsLinesAMOUNT3YEAR, "AMOUNT3YEAR", ftBCD, 4, "Сумма (3-й год планирования)"},
            {&cdsLinesZC_BUDGET_LU, "ZC_BUDGET_LU", ftString, 255, "Взаимод. бюджет", false, true,
             fkCalculated},
            {&cdsLinesOrgCaption_Calc, "OrgCaption_Calc", ftString, 255, "Бюджетополучатель", false,
             true, fkCalculated},
            {&cdsLinesBudgLevelCaption_Calc, "BudgLevelCaption_Calc", ftString, 100,
             "Уровень бюджета", false, true, fkCalculated},
            {&cdsLinesTerritoryCode_Calc, "TerritoryCode_Calc", ftString, 20, "Код территории",
             false, true, fkCalculated},
        },
        strLines);
    // The line stores just the project's id; the caption is looked up in the planning module's
    // project data set.
    ZCRefBookUtils::AddLookupField(cdsLines, "InvProjCaption_LU", 512, "Объект финансирования",
                                   "ZC_INVESTMENT_PROJECT_ID", PlanningDM().cdsZCInvestmentProject,
                                   "CAPTION");
    for (TField* Amount : {cdsLinesAMOUNT, cdsLinesAMOUNT2YEAR, cdsLinesAMOUNT3YEAR})
        dynamic_cast<TBCDField*>(Amount)->SetDisplayFormat(",0.00");
    cdsLinesINVPROJ_CREDIT->OnGetText = [this](TField* Sender, std::string& Text,
                                               bool DisplayText) {
        cdsLinesINVPROJ_CREDITGetText(Sender, Text, DisplayText);
    };
    cdsLines->OnCalcFields = [this](TDataSet* DataSet) { cdsLinesCalcFields(DataSet); };

    strLines->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    strLines->SetPacketSize(100);
    // The store's order, its key index, the grid's main index and the search in FindLine all use
    // the same field list. Change the key through LineKeyFields, or the duplicate check and the
    // index will disagree.
    strLines->SetIndexFields(LineKeyFields);
    strLines->IndexDefs().Add("LINE_KEY", LineKeyFields, true, true);
    strLines->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        strLinesIndexViolation(Sender, IndexDef);
    };
    Grid->SetMainIndex(LineKeyFields);

    Dbutils::AddColumns(Grid, {{"ZC_BUDGET_LU"},
                               {"BudgLevelCaption_Calc"},
                               {"AMOUNT"},
                               {"AMOUNT2YEAR"},
                               {"AMOUNT3YEAR"},
                               {"OrgCaption_Calc"},
                               {.FieldName = "CALCSTR", .Visible = false},
                               {"InvProjCaption_LU"},
                               {"INVPROJ_CREDIT"},
                               {.FieldName = "ORG_ID", .Visible = false},
                               {.FieldName = "ZC_INVESTMENT_PROJECT_ID", .Visible = false},
                               {"TerritoryCode_Calc"}});
    Grid->FindFieldColumn("CALCSTR")->SetAlignment(taCenter);
    Grid->SetFooterRowCount(1);
    for (const char* Amount : AmountFields) {
        TColumnFooterEh* Footer = Grid->FindFieldColumn(Amount)->Footer();
        Footer->SetValueType(fvtSum);
        Footer->SetValue("Сумма: ");
        Footer->SetDisplayFormat(",0.00");
    }
}

void TfrZCSubFinLines::BuildActions() {
    NewAction->SetCaption("&Добавить один бюджет");
    NewAction->SetHint("Добавить один бюджет");
    NewCopyAction->SetVisible(false);
    UserAction1->SetVisible(true);
    TFormBuilder B(this, this);
    // Shared by the two budget commands, so that they are enabled exactly when a single line can
    // be added.
    const TNotifyEvent FollowNew = [this](TObject* Sender) {
        if (auto* Action = dynamic_cast<TAction*>(Sender))
            Action->SetEnabled(NewAction->Enabled());
    };
    actAddBudgetGroup = B.AddAction(
        Actions, {.Name = "actAddBudgetGroup",
                  .Caption = "Добавить группу бюджетов",
                  .OnExecute = [this](TObject* Sender) { actAddBudgetGroupExecute(Sender); },
                  .OnUpdate = FollowNew});
    actAddBudgets = B.AddAction(
        Actions, {.Name = "actAddBudgets",
                  .Caption = "Добавить несколько бюджетов",
                  .OnExecute = [this](TObject* Sender) { actAddBudgetsExecute(Sender); },
                  .OnUpdate = FollowNew});
    // Only CheckActionsEnable sets its state.
    actAddInvestmentProjects = B.AddAction(
        Actions, {.Name = "actAddInvestmentProjects",
                  .Caption = "Добавить инвестиционные проекты",
                  .OnExecute = [this](TObject* Sender) { actAddInvestmentProjectsExecute(Sender); },
                  .OnUpdate = [](TObject*) {}});
    // These entries serve the budget mode; InvestmentProjectVisible takes the menu off the button
    // when projects are shown.
    AddMenu = B.AddMenu("AddMenu", {{.Name = "mnuAddOne", .Action = NewAction, .Default = true},
                                    {.Name = "mnuAddBudgets", .Action = actAddBudgets},
                                    {.Name = "mnuAddBudgetGroup", .Action = actAddBudgetGroup}});
    NewButton->SetStyle(tbsDropDown);
    NewButton->SetDropdownMenu(AddMenu);
}

void TfrZCSubFinLines::AfterConstruction() {
    Tfr_List::AfterConstruction();
    OnGetXML = [this](TObject* Sender, const XmlElement& Row) { GetLineXML(Sender, Row); };
    // A line from its document comes last in the numbering.
    OnBeforeAddRow = [this](TObject*, const XmlElement& Row, int64_t, bool&) {
        // A row that already carries a number keeps it; a row without one gets the highest number
        // in the store plus one.
        if (Row.GetAttribute("LINE_NUMBER").empty())
            Row.SetAttribute("LINE_NUMBER", IntToStr(NextLineNumber()));
    };
}

void TfrZCSubFinLines::Init(const std::string& AEditorName, IClientObject* AObj, int AClassNum,
                            const std::string&) {
    Tfr_List::Init(AEditorName, AObj, std::string(), false, lskChildDocument, "ID", std::string(),
                   "VERSION", false, nullptr, true);
    // Kept for PrepareLineEditParams, which passes it to the line editor as DOCUMENTCLASS_ID.
    FDocumentClassId = AClassNum;
    // The base makes the grid read-only for line documents; the sums stay as the form set them.
    SetAllowEditSumsInGrid(FAllowEditSumsInGrid);
}

void TfrZCSubFinLines::GetXMLData(const XmlElement& Parent, const std::string& TagName) {
    // Ends a pending grid edit first, so that a sum still being typed is in the store before the
    // XML is built.
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    strLines->GetXMLData(Parent, TagName);
}

void TfrZCSubFinLines::PutXMLData(const XmlElement& Parent) {
    Tfr_List::PutXMLData(Parent);
}

// Keeps the choice in FAllowEditSumsInGrid as well as applying it, because Init applies it again
// after the base initialisation. Both the grid's read-only state and its dgEditing option have to
// agree for a cell to open for typing.
void TfrZCSubFinLines::SetAllowEditSumsInGrid(bool Value) {
    FAllowEditSumsInGrid = Value;
    Grid->SetReadOnly(!Value);
    TDBGridOptions Options = Grid->Options();
    if (!Value) {
        Options.Exclude(dgEditing);
        Grid->SetOptions(Options);
        return;
    }
    Options.Include(dgEditing);
    Grid->SetOptions(Options);
    // The whole-row highlight would hide the cell being typed in.
    TDBGridEhOptions Extended = Grid->OptionsEh();
    Extended.Exclude(dghRowHighlight);
    Grid->SetOptionsEh(Extended);
    // With the grid open for typing, the three amounts are the only fields left writable; budget,
    // organisation and project, which form the line's key, cannot be changed in a cell.
    for (TField* Field : cdsLines->Fields())
        Field->SetReadOnly(Field != cdsLinesAMOUNT && Field != cdsLinesAMOUNT2YEAR &&
                           Field != cdsLinesAMOUNT3YEAR);
}

// The field's visibility is itself the stored mode: InvestmentProjectVisible sets it, and AddLines
// and PrepareLineEditParams read it from here.
bool TfrZCSubFinLines::IsInvestmentProjectVisible() const {
    return cdsLinesZC_INVESTMENT_PROJECT_ID->Visible();
}

void TfrZCSubFinLines::InvestmentProjectVisible(bool val) {
    for (TField* Field : {cdsLinesZC_INVESTMENT_PROJECT_ID, cdsLinesINVPROJ_CREDIT})
        Field->SetVisible(val);
    for (const char* Column : {"InvProjCaption_LU", "INVPROJ_CREDIT"})
        Grid->FindFieldColumn(Column)->SetVisible(val);
    // With projects shown, the button becomes a plain one that opens the project selection;
    // otherwise it adds one budget and drops down the menu of budget commands.
    if (val) {
        NewButton->SetAction(actAddInvestmentProjects);
        NewButton->SetStyle(tbsButton);
        NewButton->SetDropdownMenu(nullptr);
    } else {
        NewButton->SetAction(NewAction);
        NewButton->SetStyle(tbsDropDown);
        NewButton->SetDropdownMenu(AddMenu);
    }
}

void TfrZCSubFinLines::EditRecord() {
    PrepareLineEditParams();
    Tfr_List::EditRecord();
}

// The flag is up while the base opens the new line, and GetLineXML then leaves the row alone.
// Without it the new line would receive the amounts of the line the cursor stands on.
void TfrZCSubFinLines::NewRecord() {
    PrepareLineEditParams();
    TRestoreValue Opening(FOpeningNewLine, true);
    Tfr_List::NewRecord();
}

void TfrZCSubFinLines::CheckActionsEnable() {
    Tfr_List::CheckActionsEnable();
    // The action's own update handler is empty, so its state follows NewAction from here, after
    // the base has settled that one.
    actAddInvestmentProjects->SetEnabled(NewAction->Enabled());
}

// Replaces two named values in the comma text and keeps the others, so repeated calls do not pile
// up entries. It must run before the base opens the editor, since the project mode may have
// changed since the last opening.
void TfrZCSubFinLines::PrepareLineEditParams() {
    TStringList Params;
    Params.SetCommaText(EditParams());
    Params.SetValues("INVESTMENT_PROJECT_VISIBLE", IsInvestmentProjectVisible() ? "1" : "0");
    Params.SetValues("DOCUMENTCLASS_ID", IntToStr(FDocumentClassId));
    SetEditParams(Params.CommaText());
}

void TfrZCSubFinLines::strLinesIndexViolation(TNDataStore*, TNIndexDef*) {
    // The exception stops the operation that would have stored a second line with the same key.
    // AddLines avoids it by searching with FindLine first.
    throw Exception("Строка с таким полями уже присутствует в списке");
}

void TfrZCSubFinLines::cdsLinesCalcFields(TDataSet*) {
    const Variant Budget = cdsLinesZC_BUDGET_ID->Value();
    cdsLinesZC_BUDGET_LU->SetAsString(InteractingBudgetCaption(Budget));
    // A null, zero or negative organisation id counts as no recipient and leaves the caption
    // empty.
    const bool HasOrg = !cdsLinesORG_ID->IsNull() && cdsLinesORG_ID->AsLargeInt() > 0;
    cdsLinesOrgCaption_Calc->SetAsString(HasOrg ? OrgCaption(cdsLinesORG_ID->Value())
                                                : std::string());
    cdsLinesBudgLevelCaption_Calc->SetAsString(BudgetLevelCaption(Budget));
    cdsLinesTerritoryCode_Calc->SetAsString(TerritoryCode(Budget));
}

void TfrZCSubFinLines::cdsLinesINVPROJ_CREDITGetText(TField* Sender, std::string& Text, bool) {
    // Tests the stored text, not the displayed one: "0" shows as "Нет" and "1" as "Да".
    Text = Sender->Data().Text == "0" ? "Нет" : "Да";
}

// Copies the current grid line's amounts into the row handed to the line document. A null amount
// becomes an empty attribute, not a zero.
void TfrZCSubFinLines::GetLineXML(TObject*, const XmlElement& Row) {
    if (cdsLines->Active())
        cdsLines->CheckBrowseMode();
    if (FOpeningNewLine || !cdsLines->Active() || cdsLines->IsEmpty())
        return;
    // The line document reads its amounts as the user types them.
    for (TField* Amount : {cdsLinesAMOUNT, cdsLinesAMOUNT2YEAR, cdsLinesAMOUNT3YEAR})
        Row.SetAttribute(Amount->FieldName(),
                         Amount->IsNull() ? std::string() : CurrToStr(Amount->AsCurrency()));
}

// ---- Adding lines in bulk ----

void TfrZCSubFinLines::actAddBudgetsExecute(TObject*) {
    // Finishes a pending edit before the dialog opens, so that the duplicate search in AddLines
    // sees the current line's values.
    cdsLines->CheckBrowseMode();
    std::string Ids;
    ZCBudgSelect_Form::ExecuteZCBudgSelect(1, GetObj(), std::string(), Ids);
    AddLines(Ids, "ZC_BUDGET_ID");
}

void TfrZCSubFinLines::actAddBudgetGroupExecute(TObject*) {
    cdsLines->CheckBrowseMode();
    std::string Groups;
    ZCBudgSelect_Form::ExecuteZCBudgSelect(2, GetObj(), std::string(), Groups);
    // Groups are first expanded into budget ids, so each budget gets a line of its own and the
    // group itself is not stored.
    AddLines(ZC_Utils::ExpandBudgetGroups(Groups), "ZC_BUDGET_ID");
}

void TfrZCSubFinLines::actAddInvestmentProjectsExecute(TObject*) {
    cdsLines->CheckBrowseMode();
    std::string Ids;
    ZCBudgSelect_Form::ExecuteZCBudgSelect(3, GetObj(), std::string(), Ids);
    // The ids here are projects; the key field's name makes AddLines look up the budget of each
    // one.
    AddLines(Ids, "ZC_INVESTMENT_PROJECT_ID");
}

// Builds a row holding the key fields alone and looks it up in the store. The result is negative
// when no line has that key, and a field missing from Line takes part as an empty value.
int TfrZCSubFinLines::FindLine(const XmlElement& Line) const {
    const XmlElement Key = Xmlutils::CreateDocumentWithRoot("KEY");
    for (const std::string& Field : Split(LineKeyFields, ';'))
        Key.SetAttribute(Field, Line.GetAttribute(Field));
    return PlanningUtils::FindRowByIndexKey(strLines, LineKeyFields, Key);
}

int TfrZCSubFinLines::NextLineNumber() const {
    const int Field = strLines->GetFieldIndex("LINE_NUMBER");
    int64_t Last = 0;
    for (int Row = 0; Row < strLines->GetRecordCount(); ++Row)
        Last = std::max(Last, StrToInt64Def(strLines->GetAsString(Row, Field), 0));
    return static_cast<int>(Last + 1);
}

void TfrZCSubFinLines::AddLines(const std::string& Ids, const std::string& KeyField) {
    // "-1" ends the command silently, while a blank list is reported to the user as an error.
    if (Ids == "-1")
        return;
    if (Trim(Ids).empty())
        throw Exception("Не указаны взаимодействующие бюджеты");
    const bool Projects = KeyField == "ZC_INVESTMENT_PROJECT_ID";
    const int FirstNumber = NextLineNumber();
    int Number = FirstNumber;
    for (const std::string& Item : Split(Ids, ',')) {
        const std::string Id = Trim(Item);
        const XmlElement Line = Xmlutils::CreateDocumentWithRoot("TASK");
        for (const char* Amount : AmountFields)
            Line.SetAttribute(Amount, "0");
        std::string Budget = Id;
        std::string Credit = "0";
        // A project brings its budget from its own record. Its INVPROJ_CREDIT is "0" for a project
        // group and "1" otherwise; lines added by budget always get "0".
        if (Projects) {
            Budget = VarToStr(
                LookupByID(PlanningDM().cdsZCInvestmentProject, Variant(Id), "ZC_BUDGET_ID"));
            Credit = IsProjectGroup(Variant(Id)) ? "0" : "1";
        }
        Line.SetAttribute("ZC_BUDGET_ID", Budget);
        // While the project fields are hidden the id is left out, so two projects of one budget
        // with the same credit value share a key and only the first is added.
        if (Projects && IsInvestmentProjectVisible())
            Line.SetAttribute("ZC_INVESTMENT_PROJECT_ID", Id);
        Line.SetAttribute("INVPROJ_CREDIT", Credit);
        // The organisation is part of the key, so it has to be set before the search below. A
        // budget without one leaves the attribute out.
        if (StrToInt64Def(Budget, 0) > 0) {
            const Variant Org = OrgOfInteractingBudget(Variant(Budget));
            if (!VarIsNull(Org))
                Line.SetAttribute("ORG_ID", VarToStr(Org));
        }
        // Lines added earlier in this loop are already in the store, so repeats within Ids are
        // caught too. Skipping before the number is taken keeps the new numbers consecutive.
        if (FindLine(Line) >= 0)
            continue;
        Line.SetAttribute("LINE_NUMBER", IntToStr(Number++));
        strLines->AddXMLRow(Line);
    }
    // The number has moved only if a line was added, so a run of nothing but duplicates does not
    // mark the document as changed.
    if (Number != FirstNumber)
        Changed();
}
