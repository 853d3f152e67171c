#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCFFPGrantHelpers.h"
#include "Transfers/ZCFFPGrantSheetHelper.h"
#include "Transfers/ZCFFPGrant_Object.h"
#include "Transfers/ZCSubFinDocClasses.h"
#include "Transfers/ZCMethod1_Object.h"
#include "platform/excel/ExcelMacros.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
    ZCFFPGrantHelpers::InstallExcelHelpers();
    // The grant's calculation books bind their calc sheet's Init here: their
    // formulas need no set-up of their own.
    ExcelMacros::Register("ГрантИнит", [](const ExcelMacros::TMacroCall&) { return Variant(); });
    ZCMethod1_Object::RegisterMethod1Classes(Registry);
    ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
    ZCFFPGrantSheetHelper::InstallSheetHelpers();
}

} // namespace ZelcorTransfers
