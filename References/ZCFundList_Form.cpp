/*
 * Shows the funds of the shared data store and narrows them when used as a picker. The constructor
 * binds the store, fields and columns; Init reads the filter parameter and switches filtering on
 * in reference mode only, after which cdsFilterRecord decides on the records.
 */
#include "References/ZCFundList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/sys/Planning_dm.h"

TfrmZCFundList::TfrmZCFundList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCFundList");
    SetCaption("Фонды");
    // The list and the picker show the host's funds as the host holds them.
    SetDataStore(PlanningDM().ndsZCFund);
    cdsID = Dbutils::AddLargeintField(cds, "ID", "Номер");
    cdsVERSION = Dbutils::AddLargeintField(cds, "VERSION");
    cdsCAPTION = Dbutils::AddStringField(cds, "CAPTION", 100, "Наименование");
    cdsDESCRIPTION = Dbutils::AddStringField(cds, "DESCRIPTION", 255, "Описание");
    cdsNO_BUDGPROVISION = Dbutils::AddLargeintField(cds, "NO_BUDGPROVISION");
    cdsBUDGET_ID = Dbutils::AddLargeintField(cds, "BUDGET_ID");
    // Has no grid column, but cdsFilterRecord looks this field up by name, so it must stay
    // defined.
    cdsINVESTMENT_FINANCING = Dbutils::AddLargeintField(cds, "INVESTMENT_FINANCING");
    cdsACCESSORY_MUNICIPAL = Dbutils::AddLargeintField(cds, "ACCESSORY_MUNICIPAL");
    Dbutils::AddColumn(Grid, "CAPTION")->SetWidth(154);
    Dbutils::AddColumn(Grid, "DESCRIPTION")->SetWidth(422);
    NewCopyAction->SetVisible(true);
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) {
        cdsFilterRecord(DataSet, Accept);
    };
}

void TfrmZCFundList::Init(const std::string& AEditorName, IClientObject* AObj,
                          const std::string& AEditParams, bool AIsReference) {
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    // Read before filtering is switched on, so the filter handler already has its value.
    FInvestmentFinancingFilter = GetFormParamValue("INVESTMENT_FINANCING_FILTER");
    if (AIsReference)
        cds->SetFiltered(true);
}

void TfrmZCFundList::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    // Can only narrow: a record already rejected stays rejected, and an empty parameter lets the
    // rest through. With "1", just the records whose field reads "1" remain.
    if (Accept && !FInvestmentFinancingFilter.empty())
        Accept =
            DataSet->FieldByName("INVESTMENT_FINANCING")->AsString() == FInvestmentFinancingFilter;
}

void TfrmZCFundList::DeleteActionUpdate(TObject* Sender) {
    TStdListForm::DeleteActionUpdate(Sender);
    // Adds to the base decision and never re-enables the action; a current ID of 0 keeps deletion
    // off.
    DeleteAction->SetEnabled(DeleteAction->Enabled() && CurrentID() != 0);
}
