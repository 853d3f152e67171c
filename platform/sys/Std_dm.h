#pragma once
// TStdDM: the host's standard data module: organisations.

#include "platform/sys/Refdatamodule.h"

#include <string>

// One process instance (StdDM()); see TRefDataModule.
class TStdDM : public TRefDataModule {
public:
    explicit TStdDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TStdDM"; }

    // Organisations: ID, CAPTION, INN.
    TNDataStore* ndsOrg_ = nullptr;
    TNDataSet* cds_Org_ = nullptr;
};

TStdDM& StdDM();
