#include "Transfers/ZelcorTransfers.h"

#include "Transfers/ZCFFPGrantHelpers.h"
#include "Transfers/ZCFFPGrant_Object.h"
#include "Transfers/ZCSubFinDocClasses.h"
#include "Transfers/ZCMethod1_Object.h"

namespace ZelcorTransfers {

void RegisterTransfersClasses(ZelcorClasses::TClassRegistry& Registry) {
    ZCFFPGrant_Object::RegisterFFPGrantClasses(Registry);
    ZCFFPGrantHelpers::InstallExcelHelpers();
    ZCMethod1_Object::RegisterMethod1Classes(Registry);
    ZCSubFinDocClasses::RegisterSubFinDocClasses(Registry);
}

} // namespace ZelcorTransfers
