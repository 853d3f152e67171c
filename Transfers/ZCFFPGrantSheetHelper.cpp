#include "Transfers/ZCFFPGrantSheetHelper.h"

#include <memory>

namespace ZCFFPGrantSheetHelper {

void InstallSheetHelpers() {
    ZCFFPGrantHelpers::HelperMaker().CalcSheet = [](IClientObject* Owner, TDataSet* Rows,
                                                    const std::string& ObjectName) {
        return std::unique_ptr<IFFPGrantCalcSheet>(
            std::make_unique<TFFPGrantSheetHelper>(Owner, Rows, ObjectName));
    };
}

TLegacyTemplateFinder& LegacyTemplateFinder() {
    static TLegacyTemplateFinder Finder;
    return Finder;
}

} // namespace ZCFFPGrantSheetHelper
