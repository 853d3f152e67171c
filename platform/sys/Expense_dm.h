#pragma once
// TExpenseDM: the host's expense data module: budgets, budget levels and
// estimate blanks.

#include "platform/sys/Refdatamodule.h"

#include <string>

// One process instance (ExpenseDM()); see TRefDataModule.
class TExpenseDM : public TRefDataModule {
public:
    explicit TExpenseDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TExpenseDM"; }

    // Budgets (a tree): ID, PARENT_ID, CAPTION, TERRITORY_ID, BUDGKIND,
    // FINYEAR, BUDGLEVEL_ID, ORG_ID.
    TNDataStore* ndsBudget_ = nullptr;
    TNDataSet* cds_Budget_ = nullptr;
    // Budget levels: ID, CAPTION.
    TNDataStore* ndsBudgLevel_ = nullptr;
    TNDataSet* cds_BudgLevel_ = nullptr;
    // Estimate blanks: ID, CAPTION.
    TNDataStore* ndsEstBlank_ = nullptr;
    TNDataSet* cds_EstBlank_ = nullptr;
};

TExpenseDM& ExpenseDM();
