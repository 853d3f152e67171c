// Adding rows by budgets, budget groups and investment projects, and
// deleting them by selection or by budgets.

#include "Indicators/ZCParamValList_Form.h"

#include "Planning/PlanningUtils.h"
#include "Planning/ZCBudgSelect_Form.h"
#include "Planning/ZC_Utils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/Tzutils.h"
#include "platform/xml/Xmlutils.h"

#include <utility>
#include <vector>

using ZCParamValEditor_Frame::StoreValue;

// Tests the accepted filter (the FOld values), not what the editors show now, and stops at the
// first value missing. The caller supplies the version message, since the save words it
// differently.
void TfrmZCParamValList::CheckFilter(const char* VerMessage) const {
    if (VarToStr(FOldFundValue).empty())
        throw Exception("Не указан фонд!");
    if (VarToStr(FOldVerValue).empty())
        throw Exception(VerMessage);
    // The period is a list position, so 0 is valid. An empty or non-numeric value becomes -1 and
    // is refused.
    if (StrToInt64Def(VarToStr(FOldPeriodValue), -1) < 0)
        throw Exception("Не указан период планирования!");
    // The branch is required for type 5 only; other types may leave it empty.
    if (FParamValTypeID == 5 && VarToStr(FOldDeptAffiliationValue).empty())
        throw Exception("Не указана отрасль!");
}

void TfrmZCParamValList::SelectBudgets(int Kind, const std::string& Params, std::string& IDs) {
    // Checked before the dialog opens, so the user does not pick budgets for a filter that would
    // then be refused.
    CheckFilter("Не указана версия!");
    ZCBudgSelect_Form::ExecuteZCBudgSelect(Kind, GetObj(), Params, IDs);
    // Callers can rely on a non-empty list after this call, as an empty choice ends in an
    // exception. The value "-1" passes through.
    if (IDs.empty())
        throw Exception("Не указаны взаимодействующие бюджеты");
}

void TfrmZCParamValList::AddParamValLines(const std::string& IDs, const std::string& KeyFieldName) {
    // "-1" ends the call without a message or any change, unlike an empty list, which is reported
    // as an error.
    if (IDs == "-1")
        return;
    if (IDs.empty()) {
        if (KeyFieldName == "ZC_BUDGET_ID")
            throw Exception("Не указаны взаимодействующие бюджеты");
        if (KeyFieldName == "ZC_INVESTMENT_PROJECT_ID")
            throw Exception("Не указаны инвестиционные проекты");
        throw Exception("Не указаны значения ключевых полей");
    }
    CheckFilter("Не указана версия!");

    TNDataSet* Lines = frEditor->cdsLines;
    // The handler is taken off so that calculated fields are not worked out for each inserted row.
    TDataSetNotifyEvent CalcFields = std::exchange(Lines->OnCalcFields, TDataSetNotifyEvent());
    TScopeExit Finally([&] {
        // Put back before Refresh, so that the refresh computes the calculated fields for all
        // rows. The guard also runs when an insert throws, so the handler is not lost.
        Lines->OnCalcFields = CalcFields;
        if (Lines->Active())
            Lines->Refresh();
        Tzutils::SetFocusAlways(edtZCFund);
        // The focus passes through the fund editor and ends in the grid.
        Tzutils::SetFocusAlways(frEditor->Grid);
    });
    TStringList List;
    List.SetCommaText(IDs);
    const bool ByProject = KeyFieldName == "ZC_INVESTMENT_PROJECT_ID";
    TPlanningDM& Planning = PlanningDM();
    // The rows belong to the filter the lines were loaded with.
    const std::string Type = IntToStr(FParamValTypeID);
    const std::string Ver = VarToStr(FOldVerValue), Fund = VarToStr(FOldFundValue);
    const std::string Period = VarToStr(FOldPeriodValue);
    const std::string Branch = VarToStr(FOldDeptAffiliationValue);
    const std::string ExpenseType = VarToStr(FOldExpenseTypeValue);
    std::vector<std::pair<std::string, std::string>> Zeros;
    // Built once for all rows. A new row starts with zeros, which agrees with the painting code,
    // where a row the server does not know was loaded as 0.
    for (int N = 1; N <= ParamValColumnCount; ++N)
        Zeros.emplace_back("PARAMVAL" + IntToStr(N), "0");

    for (int I = 0; I < List.Count(); ++I) {
        const std::string ID = List[I];
        const XmlElement Row = Xmlutils::CreateDocumentWithRoot("TASK");
        Row.SetAttributes({{"ZC_VER_ID", Ver},
                           {"ZC_FUND_ID", Fund},
                           {"PERIOD", Period},
                           {"PL_DEPTAFFILIATION_ID", Branch},
                           {"EXPENSETYPE_ID", ExpenseType},
                           {"ZC_PARAMVALTYPE_ID", Type},
                           {KeyFieldName, ID}});
        // A project's row belongs to the project's interacting budget: the
        // host budget is that budget's, not one that happens to share the
        // project's identifier.
        const std::string Budget =
            ByProject ? StoreValue(Planning.ndsZCInvestmentProject, "ZC_BUDGET_ID", ID) : ID;
        // Both key fields are set in either case. For project 7 belonging to interacting budget
        // 40, the row gets project 7 and budget 40; for a plain budget 40 the project is empty.
        if (ByProject)
            Row.SetAttribute("ZC_BUDGET_ID", Budget);
        else
            Row.SetAttribute("ZC_INVESTMENT_PROJECT_ID", "");
        Row.SetAttribute("DELETED", "0");
        Row.SetAttributes(Zeros);
        // The host budget is found through the interacting budget, and its parent through the host
        // budget, so a wrong Budget would spoil both fields and the row's place among its parents.
        const std::string HostBudget = StoreValue(Planning.ndsZCBudget, "BUDGET_ID", Budget);
        Row.SetAttribute("BUDGET_ID", HostBudget);
        Row.SetAttribute("BUDGET_PARENT_ID", StoreValue(ExpenseDM().ndsBudget_, "PARENT_ID", HostBudget));
        // The check reads the row's attributes, so it must come after all of them are set. A
        // duplicate is skipped without a message and the loop goes on with the next identifier.
        if (PlanningUtils::IsKeyUniqueInIndexes(frEditor->LinesDataStore, Row))
            frEditor->InsertRow(Row);
    }
}

void TfrmZCParamValList::actAddBudgetExecute(TObject*) {
    std::string IDs;
    SelectBudgets(1, "", IDs);
    AddParamValLines(IDs, "ZC_BUDGET_ID");
}

void TfrmZCParamValList::actAddBudgetGroupExecute(TObject*) {
    std::string IDs;
    SelectBudgets(2, "", IDs);
    // Rows are kept per budget, so groups are expanded first. If the chosen groups contain no
    // budgets, the empty list is reported by AddParamValLines.
    AddParamValLines(ZC_Utils::ExpandBudgetGroups(IDs), "ZC_BUDGET_ID");
}

void TfrmZCParamValList::actAddInvProjExecute(TObject*) {
    std::string IDs;
    // The project list is narrowed by the branch of the accepted filter, not by the one now in the
    // editor.
    SelectBudgets(3, "PL_DEPTAFFILIATION_FILTER=" + VarToStr(FOldDeptAffiliationValue), IDs);
    AddParamValLines(IDs, "ZC_INVESTMENT_PROJECT_ID");
}

void TfrmZCParamValList::actDeleteSelectedExecute(TObject*) {
    frEditor->DeleteSelectedRows(true);
}

void TfrmZCParamValList::actDeleteBudgetExecute(TObject*) {
    std::string IDs;
    SelectBudgets(1, "", IDs);
    TField* Key = frEditor->cdsLines->FindField("ZC_BUDGET_ID");
    // Deletion works on the grid's selection, so the matching rows are selected first. With no
    // match it is skipped; otherwise whatever is selected would be deleted.
    if (ZC_Utils::SelectGridRowsByIDs(IDs, frEditor->Grid, Key, true) > 0)
        frEditor->DeleteSelectedRows(true);
}

void TfrmZCParamValList::actDeleteBudgetGroupExecute(TObject*) {
    std::string IDs;
    SelectBudgets(2, "", IDs);
    // The rows' ZC_BUDGET_ID holds budgets, so group identifiers have to be expanded before they
    // can match.
    const std::string Budgets = ZC_Utils::ExpandBudgetGroups(IDs);
    TField* Key = frEditor->cdsLines->FindField("ZC_BUDGET_ID");
    if (ZC_Utils::SelectGridRowsByIDs(Budgets, frEditor->Grid, Key, true) > 0)
        frEditor->DeleteSelectedRows(true);
}

void TfrmZCParamValList::actDeleteSelectedUpdate(TObject* Sender) {
    TDataSet* Lines = frEditor->cdsLines;
    // Tests only that there are rows that may be edited, not that any are selected.
    const bool Enabled = Lines->Active() && !Lines->IsEmpty() && !frEditor->ReadOnly();
    if (auto* Action = dynamic_cast<TAction*>(Sender))
        Action->SetEnabled(Enabled);
}
