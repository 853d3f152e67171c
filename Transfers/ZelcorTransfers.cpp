#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCFFPGrantSheetHelper.h"
#include "Transfers/ZCFFPGrant_Object.h"
#include "Transfers/ZCSubFinDocClasses.h"
#include "Transfers/ZCMethod1_Object.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
    ZCMethod1_Object::RegisterMethod1Classes(Registry);
    ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
    ZCFFPGrantSheetHelper::InstallSheetHelpers();
}

} // namespace ZelcorTransfers
