/*
 * Builds the organisations store with one data set and binds three dimension identifiers to it, so
 * they share the same rows. StdDM() creates the module on first use.
 */
#include "platform/sys/Std_dm.h"

#include <memory>

TStdDM::TStdDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("StdDM");
    ndsOrg_ = AddStore("ndsOrg_", "ORG",
                       {{"ID", ftLargeint}, {"CAPTION", ftString, 512}, {"INN", ftString, 20}});
    cds_Org_ = AddDataSet("cds_Org_", ndsOrg_);
    RegisterDimension("1002", cds_Org_);
    RegisterDimension("1008", cds_Org_);
    RegisterDimension("1051", cds_Org_);
}

TStdDM& StdDM() {
    static std::unique_ptr<TStdDM> Instance = std::make_unique<TStdDM>();
    return *Instance;
}
