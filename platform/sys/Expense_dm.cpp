/*
 * Describes budgets, budget levels and estimate blanks as store and data set pairs in the
 * constructor, then registers the budgets as a dimension. ExpenseDM() creates the single instance
 * on its first call.
 */
#include "platform/sys/Expense_dm.h"

#include <memory>

TExpenseDM::TExpenseDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("ExpenseDM");
    ndsBudget_ = AddStore("ndsBudget_", "BUDGET",
                          {{"ID", ftLargeint},
                           {"PARENT_ID", ftLargeint},
                           {"CAPTION", ftString, 255},
                           {"TERRITORY_ID", ftLargeint},
                           {"BUDGKIND", ftLargeint},
                           {"FINYEAR", ftLargeint},
                           {"BUDGLEVEL_ID", ftLargeint},
                           {"ORG_ID", ftLargeint}});
    cds_Budget_ = AddDataSet("cds_Budget_", ndsBudget_);
    ndsBudgLevel_ =
        AddStore("ndsBudgLevel_", "BUDGLEVEL", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cds_BudgLevel_ = AddDataSet("cds_BudgLevel_", ndsBudgLevel_);
    // The second argument is "ESTIMATE", which differs from the member's name; keep the two apart
    // when searching for uses.
    ndsEstBlank_ =
        AddStore("ndsEstBlank_", "ESTIMATE", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cds_EstBlank_ = AddDataSet("cds_EstBlank_", ndsEstBlank_);

    RegisterDimension("1009", cds_Budget_);
}

TExpenseDM& ExpenseDM() {
    static std::unique_ptr<TExpenseDM> Instance = std::make_unique<TExpenseDM>();
    return *Instance;
}
