#pragma once
// TfrmZCBudgetList: the list of interacting budgets ("ZC_BUDGET") over the
// planning data module's budget store, filtered by budget level and
// territory, with the command that makes several host budgets interacting
// budgets at once.

#include "platform/com/ComPtr.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <utility>
#include <vector>

// Owned by its host object (the module, or the picker in selection mode),
// which creates it without owner. The data set lies over
// PlanningDM().ndsZCBudget, which outlives the form. FFilters holds what
// the two filter pickers chose when the list was last loaded (UpdateFilters
// rebuilds it before every load); the year bounds only widen, over every
// record the filter sees.
class TfrmZCBudgetList : public TStdListForm {
public:
    explicit TfrmZCBudgetList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBudgetList"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;
    void InitFilterParams() override;
    void SetParamsDataStore() override;
    // The choice of "budget_ref" becomes one interacting budget per chosen
    // host budget; those the server refused are named to the user.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void RefreshActionExecute(TObject* Sender) override;
    void DeleteActionUpdate(TObject* Sender) override;
    void cdsCalcFields(TDataSet* DataSet);
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
    // "Создать несколько взаимодействующих бюджетов": the host's budget picker.
    void N9Click(TObject* Sender);
    // Takes the filter pickers' choices into FFilters.
    void UpdateFilters();

    // Field name -> "," + chosen identifiers + ",".
    const TStringList& Filters() const { return FFilters; }
    int YearBegin() const { return FYearBegin; }
    int YearEnd() const { return FYearEnd; }

    TLabel* lblBudgLevel;
    TReferenceEdit* edtBudgLevel;
    TLabel* lblTerritory;
    TReferenceEdit* edtTerritory;
    TLabel* lblGroupCode;
    TReferenceEdit* edtGroupCode;
    TLabel* lblBudget;
    TReferenceEdit* edtBudget;
    TLabel* lblFinYear;
    TReferenceEdit* edtFinYear;
    TPopupMenu* pmNew;
    TMenuItem* miNew;
    TMenuItem* N9;

private:
    // The hidden year picker offers FYearBegin..FYearEnd.
    void InitYearsEdit();
    // One insert request; the server's refusal as text, empty when it was created.
    static std::string InsertBudget(const std::string& BudgetID);

    TStringList FFilters;
    int FYearBegin = 0;
    int FYearEnd = 0;
};

namespace ZCBudgetList_Form {

// The text shown when some chosen budgets were not made interacting:
// one line per budget, its name (the host budget's caption, else its
// identifier) and the server's message.
std::string NotCreatedMessage(const std::vector<std::pair<std::string, std::string>>& Failures);

} // namespace ZCBudgetList_Form
