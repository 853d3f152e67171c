#pragma once
// TfrmZCFundList: the funds of the server reference "ZC_FUND", as the funds
// reference book (opened by the fund module) and as the fund picker (opened
// by the fund reference).

#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Stdlistform.h"

#include <string>

// Created without owner by its host object, which holds it. The data set cds
// lies over the planning data module's fund store, which outlives the form;
// the fields and columns belong to the form. The investment-financing filter
// is read once by Init and narrows the rows only in picker mode.
class TfrmZCFundList : public TStdListForm {
public:
    explicit TfrmZCFundList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCFundList"; }

    TField* cdsID;
    TField* cdsVERSION;
    TField* cdsCAPTION;
    TField* cdsDESCRIPTION;
    TField* cdsNO_BUDGPROVISION;
    TField* cdsBUDGET_ID;
    TField* cdsINVESTMENT_FINANCING;
    TField* cdsACCESSORY_MUNICIPAL;

    void Init(const std::string& AEditorName, IClientObject* AObj, const std::string& AEditParams,
              bool AIsReference) override;

    // With a filter, a row is kept only when its INVESTMENT_FINANCING is the
    // filter's text; rows refused before stay refused.
    void cdsFilterRecord(TDataSet* DataSet, bool& Accept);
    // A fund of number 0 is not a record the server can delete.
    void DeleteActionUpdate(TObject* Sender) override;

    const std::string& InvestmentFinancingFilter() const { return FInvestmentFinancingFilter; }

private:
    std::string FInvestmentFinancingFilter;
};
