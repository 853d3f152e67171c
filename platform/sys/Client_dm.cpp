/*
 * Describes five reference tables as store and data set pairs, and registers two of the data sets
 * as dimensions under numeric text keys. All of it happens in the constructor, so the members are
 * set once ClientDM() returns. The instance is created on the first call and lives until the
 * process exits.
 */
#include "platform/sys/Client_dm.h"

#include <memory>

TClientDM::TClientDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("ClientDM");
    ndsKD_ = AddStore("ndsKD_", "KD",
                      {{"ID", ftLargeint},
                       {"CODE", ftString, 100},
                       {"BUDGET_ID", ftLargeint},
                       {"DESCRIPTION", ftString, 2000}});
    // The index pairs the code with the budget because income codes are kept per budget, so CODE
    // alone need not identify a row.
    ndsKD_->IndexDefs().Add("CODE_BUDGET", "CODE;BUDGET_ID");
    cds_KD_ = AddDataSet("cds_KD_", ndsKD_);
    ndsTerritory_ = AddStore("ndsTerritory_", "TERRITORY",
                             {{"ID", ftLargeint},
                              {"PARENT_ID", ftLargeint},
                              {"CODE", ftString, 50},
                              {"CAPTION", ftString, 255}});
    cds_Territory_ = AddDataSet("cds_Territory_", ndsTerritory_);
    ndsUnit_ = AddStore("ndsUnit_", "UNIT",
                        {{"ID", ftLargeint}, {"NAME", ftString, 100}, {"CAPTION", ftString, 255}});
    cds_Unit_ = AddDataSet("cds_Unit_", ndsUnit_);
    ndsExtStatus_ =
        AddStore("ndsExtStatus_", "EXTSTATUS", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    cds_ExtStatus_ = AddDataSet("cds_ExtStatus_", ndsExtStatus_);
    ndsPurposefulGrant_ = AddStore("ndsPurposefulGrant_", "PURPOSEFULGRANT",
                                   {{"ID", ftLargeint},
                                    {"CAPTION", ftString, 255},
                                    {"KCSR_CODE", ftString, 20},
                                    {"KVR_CODE", ftString, 20}});
    cds_PurposefulGrant_ = AddDataSet("cds_PurposefulGrant_", ndsPurposefulGrant_);

    // Registration needs the data set pointers, so it follows the AddDataSet calls above.
    RegisterDimension("1003", cds_Territory_);
    RegisterDimension("1024", cds_Unit_);
}

TClientDM& ClientDM() {
    static std::unique_ptr<TClientDM> Instance = std::make_unique<TClientDM>();
    return *Instance;
}
