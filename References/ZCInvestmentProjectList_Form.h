#pragma once
// TZCInvestmentProjectListForm: the list of financing objects or of
// investment projects ("ZC_INVESTMENT_PROJECT"), as the opener's OWNER says,
// with its filter panel of budgets, group, program type, organisations and
// branches.

#include "platform/host/Referenceedit.h"
#include "platform/host/Stdlistform.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>

// Owned by its host object (module, or picker in selection mode), which
// creates it without owner. The data set lies over
// PlanningDM().ndsZCInvestmentProject, which outlives the form, and shows
// the rows that pass Filter. Filter is taken from the filter panel before
// every load; a branch given by the opener (PL_DEPTAFFILIATION_FILTER) locks
// the branch filter for the form's life.
class TZCInvestmentProjectListForm : public TStdListForm {
public:
    explicit TZCInvestmentProjectListForm(TComponent* AOwner);
    ~TZCInvestmentProjectListForm() override;
    std::string ClassName() const override { return "TZCInvestmentProjectListForm"; }

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;
    // Copies the filter panel into Filter.
    void SetParamsDataStore() override;
    void act_RestoreFilterExecute(TObject* Sender) override;
    // The documents the list opens edit records of the list's kind: OWNER goes with them.
    std::string GetEditParams() override;
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;

    // A row passes when every restricting entry of Filter admits its field.
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
    void cdsPROJECT_GROUPGetText(TField* Sender, std::string& Text, bool DisplayText);
    void cdsPROGRAM_TYPEGetText(TField* Sender, std::string& Text, bool DisplayText);
    void btnCCRecalcClick(TObject* Sender);

    // OWNER of the opening: "FIN_OBJECT" (also when none was given),
    // "INVESTMENT_PROJECT" or any other value the opener gave.
    const std::string& ListOwner() const { return FOwner; }
    // Name=value: PL_DEPTAFFILIATION_ID, ZC_BUDGET_ID, ORG_ID, PROJECT_GROUP,
    // PROGRAM_TYPE; each empty, "-1" or a comma list of admissible values.
    // Lives from FormCreate to FormDestroy.
    TStringList* Filter() const { return FFilter.get(); }

    TLabel* lblZCBudget;
    TReferenceEdit* fltZCBudget;
    TLabel* lblProjectGroup;
    TComboBox* fltProjectGroup;
    TLabel* lblProgramType;
    TComboBox* fltProgramType;
    TLabel* lblOrg;
    TReferenceEdit* fltOrg;
    TLabel* lblPlDeptAffiliation;
    TReferenceEdit* fltPlDeptAffiliation;
    TToolButton* btnCCRecalc;

private:
    void BuildFields();
    void BuildFilters();
    void SetFilterValue(const std::string& Name, const std::string& Value);

    std::unique_ptr<TStringList> FFilter;
    std::string FOwner;
};

namespace ZCInvestmentProjectList_Form {

// Group and program-type codes as the lists show them: 0 (and anything that
// is not a number) is the first text, any other value the second.
std::string ProjectGroupText(const std::string& Value);
std::string ProgramTypeText(const std::string& Value);

// Whether Value (a field's text) is admitted by a filter entry: always for
// an empty entry or "-1", else when it is one of the entry's comma-separated
// values, compared whole.
bool FilterAdmits(const std::string& Entry, const std::string& Value);

} // namespace ZCInvestmentProjectList_Form
