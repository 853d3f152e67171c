/*
 * Sets up the subsidy register on top of the common document list, adding the financing object as
 * an identifier and a caption looked up by it.
 */
#include "Transfers/ZCSubsidyFSSRList_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/sys/Planning_dm.h"

TfrmZCSubsidyFSSRList::TfrmZCSubsidyFSSRList(TComponent* AOwner) : TfrmZCSubFinDocList(AOwner) {
    SetName("frmZCSubsidyFSSRList");
    SetCaption("Субсидии");
    OwnDataStore->SetProviderName("ZC_SUBSIDYFSSR");
    Dbutils::AddLargeintField(cds, "ZC_INVESTMENT_PROJECT_ID");
    // The identifier is declared in the data set and in the store alike; the lookup field below
    // takes it as its key.
    OwnDataStore->AddFieldDef("ZC_INVESTMENT_PROJECT_ID", ftLargeint);
    ZCRefBookUtils::AddLookupField(cds, "ZCInvestmentProject_LU", 512, "Объект финансирования",
                                   "ZC_INVESTMENT_PROJECT_ID", PlanningDM().cdsZCInvestmentProject,
                                   "CAPTION");
    PlaceColumnAfter("ZCInvestmentProject_LU", "VariantCaption_Calc");
}
