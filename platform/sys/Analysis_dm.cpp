/*
 * Sets up two stores, CC_DIMENSION and CC_FUNCTION, each paired with a data set, inside a single
 * module object that the first AnalysisDM() call creates and that lives until the process exits.
 */
#include "platform/sys/Analysis_dm.h"

#include <memory>

TAnalysisDM::TAnalysisDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("AnalysisDM");
    ndsCCDimension =
        AddStore("ndsCCDimension", "CC_DIMENSION", {{"ID", ftLargeint}, {"NAME", ftString, 255}});
    cdsCCDimension = AddDataSet("cdsCCDimension", ndsCCDimension);
    ndsCCFunction = AddStore(
        "ndsCCFunction", "CC_FUNCTION",
        {{"ID", ftLargeint}, {"NAME", ftString, 255}, {"CC_CLIENTOBJECTNAME", ftString, 255}});
    cdsCCFunction = AddDataSet("cdsCCFunction", ndsCCFunction);
}

TAnalysisDM& AnalysisDM() {
    static std::unique_ptr<TAnalysisDM> Instance = std::make_unique<TAnalysisDM>();
    return *Instance;
}
