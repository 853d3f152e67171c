#pragma once
// TfrZCParamValEditor: the lines frame of the indicator-values workstation,
// the rows of the server reference "ZC_PARAMVAL" for one filter (fund,
// version, planning year, indicator type, branch and expense type) with the
// seventy indicator columns as change columns.

#include "platform/budget/DeltaBudgetLineEdit.h"

#include <string>

// Owned by the workstation's form, which adds the seventy change columns,
// ROW_NUM and the load parameters (see TfrDeltaBudgetLineEdit). Its lookups
// and calculated fields read the host data modules' stores (interacting
// budgets, budgets, budget levels, territories, branches, investment
// projects, object types), which outlive it.
//
// Line fields: ID, DELETED, LINEGROUP_CODE, MEMGROUP_CODE (the base's),
// ZC_VER_ID, ZC_FUND_ID, ZC_PARAMVALTYPE_ID, ZC_BUDGET_ID,
// PL_DEPTAFFILIATION_ID, ZC_INVESTMENT_PROJECT_ID, PERIOD, VALAMOUNT,
// NPAMOUNT, BUDGET_ID, BUDGET_PARENT_ID; the server store also VERSION.
class TfrZCParamValEditor : public TfrDeltaBudgetLineEdit {
public:
    explicit TfrZCParamValEditor(TComponent* AOwner);
    std::string ClassName() const override { return "TfrZCParamValEditor"; }

    // The key of a line, also the grid's main index.
    static constexpr const char* IndexFields =
        "ZC_VER_ID;ZC_FUND_ID;ZC_PARAMVALTYPE_ID;ZC_BUDGET_ID;PL_DEPTAFFILIATION_ID;"
        "ZC_INVESTMENT_PROJECT_ID";
    // The error flags of the automatic calculation kept with a line (not
    // saved; CalcErrorField shows them).
    static constexpr const char* CalcErrorsField = "CALC_ERRORS";

    void AfterConstruction() override;
    std::string GetIndexFields() override;
    // The host frame's set-up inside one update of the grid's columns; the
    // lines are then edited in change mode.
    void Init(TStdCustomForm* AForm, IClientObject* AObj, const std::string& AParams) override;
    // Grid columns whose Visible is set.
    int GetVisibleColCount() const;
    // The frame's calculated fields of the current line: BUDGET_LEVEL,
    // BudgLevelCaption_Calc, TerritoryCode_Calc (through the interacting
    // budget's host budget), ObjType_Calc and OBJTYPE_ID (through the
    // investment project). The form's handler runs it first.
    void cdsLinesCalcFields(TDataSet* DataSet);

    // The form adds its own line fields (ROW_NUM) through the base's.
    using TfrEditableExpBudgetLines::AddLineField;
};

namespace ZCParamValEditor_Frame {

// The text of ResultField in the store's row of that ID (a host data
// module's reference store); empty when there is none.
std::string StoreValue(TNDataStore* Store, const std::string& ResultField, const std::string& ID);

} // namespace ZCParamValEditor_Frame
