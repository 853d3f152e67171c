#pragma once
// TAnalysisDM: the host's analysis data module: the dimensions of the
// calculation sheets and the sheets' user functions.

#include "platform/sys/Refdatamodule.h"

#include <string>

// One process instance (AnalysisDM()); see TRefDataModule.
class TAnalysisDM : public TRefDataModule {
public:
    explicit TAnalysisDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TAnalysisDM"; }

    // Dimensions: ID, NAME.
    TNDataStore* ndsCCDimension = nullptr;
    TNDataSet* cdsCCDimension = nullptr;
    // User functions: ID, NAME, CC_CLIENTOBJECTNAME.
    TNDataStore* ndsCCFunction = nullptr;
    TNDataSet* cdsCCFunction = nullptr;
};

TAnalysisDM& AnalysisDM();
