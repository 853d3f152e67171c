#pragma once
// TClientDM: the host's client data module: income-code classification,
// territories, units of measure, external statuses, purposeful grants.

#include "platform/sys/Refdatamodule.h"

#include <string>

// One process instance (ClientDM()); see TRefDataModule.
class TClientDM : public TRefDataModule {
public:
    explicit TClientDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TClientDM"; }

    // Income codes per budget: ID, CODE, BUDGET_ID, DESCRIPTION, with an
    // index "CODE;BUDGET_ID".
    TNDataStore* ndsKD_ = nullptr;
    TNDataSet* cds_KD_ = nullptr;
    // Territories: ID, PARENT_ID, CODE, CAPTION.
    TNDataStore* ndsTerritory_ = nullptr;
    TNDataSet* cds_Territory_ = nullptr;
    // Units of measure: ID, NAME, CAPTION.
    TNDataStore* ndsUnit_ = nullptr;
    TNDataSet* cds_Unit_ = nullptr;
    // External statuses: ID, CAPTION.
    TNDataStore* ndsExtStatus_ = nullptr;
    TNDataSet* cds_ExtStatus_ = nullptr;
    // Purposeful grants: ID, CAPTION, KCSR_CODE, KVR_CODE.
    TNDataStore* ndsPurposefulGrant_ = nullptr;
    TNDataSet* cds_PurposefulGrant_ = nullptr;
};

TClientDM& ClientDM();
